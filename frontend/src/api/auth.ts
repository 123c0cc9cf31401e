import { readResult, send, type FetchLike } from "./request";

export interface TokenAnswer {
  access_token: string;
  expires_in: number;
  refresh_token?: string | null;
  refresh_expires_in?: number | null;
}

export const LOGOUT_ABORT_MS = 5_000;

/** The session's own unauthenticated calls. */
export class AuthTransport {
  constructor(private readonly fetchFn: FetchLike = (input, init) => globalThis.fetch(input, init)) {}

  async refresh(base: string, refreshToken: string): Promise<TokenAnswer> {
    const response = await send(this.fetchFn, base, {
      method: "POST",
      path: "/staff/v1/auth/refresh",
      body: { refresh_token: refreshToken },
    });
    return readResult<TokenAnswer>(response);
  }

  async logout(base: string, refreshToken: string): Promise<void> {
    const response = await send(this.fetchFn, base, {
      method: "POST",
      path: "/staff/v1/auth/logout",
      body: { refresh_token: refreshToken },
      timeoutMs: LOGOUT_ABORT_MS,
    });
    readResult<unknown>(response);
  }
}
