import { ignoredAnswer, tokenAnswer, type TokenAnswer } from "./answers";
import { call, pageFetch, type FetchLike } from "./request";

export type { TokenAnswer } from "./answers";

export const LOGOUT_ABORT_MS = 5_000;

/** The session's own unauthenticated calls. */
export class AuthTransport {
  constructor(private readonly fetchFn: FetchLike = pageFetch) {}

  refresh(base: string, refreshToken: string): Promise<TokenAnswer> {
    return call(
      this.fetchFn,
      base,
      { method: "POST", path: "/staff/v1/auth/refresh", body: { refresh_token: refreshToken } },
      tokenAnswer,
    );
  }

  async logout(base: string, refreshToken: string): Promise<void> {
    await call(
      this.fetchFn,
      base,
      {
        method: "POST",
        path: "/staff/v1/auth/logout",
        body: { refresh_token: refreshToken },
        timeoutMs: LOGOUT_ABORT_MS,
      },
      ignoredAnswer,
    );
  }
}
