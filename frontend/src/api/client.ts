import type { ReleaseRecord } from "../bridge/types";
import {
  appsAnswer,
  ignoredAnswer,
  meAnswer,
  provisionAnswer,
  queueAppsAnswer,
  releaseAnswer,
  roomsAnswer,
  tokenAnswer,
  type AnswerSchema,
  type AppEntry,
  type MeAnswer,
  type ProvisionAnswer,
  type QueueAppsAnswer,
  type Room,
  type TokenAnswer,
} from "./answers";
import { ApiError, call, pageFetch, readResult, send, sessionExpiredError, stripBase, type FetchLike } from "./request";

export type { AppEntry, MeAnswer, Property, ProvisionAnswer, QueueAppsAnswer, Room } from "./answers";

export type FreshAnswer = "ok" | "expired" | "offline";

export interface SessionHooks {
  token(): string | null;
  ensureFresh(): Promise<FreshAnswer>;
  refresh(tokenSent?: string | null): Promise<FreshAnswer>;
}

export const SIGN_IN_CLIENT = "installer";
export const CLIENT_IDENT = "tarsel-desktop 0.0.0";

export interface ProvisionBody {
  property_id: string;
  room_id: string;
  install_id: string;
  device: { serial: string; model: string; android_version: string; app_version: string };
  client: string;
}
export interface ReportBody {
  provision_id: string;
  steps: Array<{ step: string; result: string; detail?: string; duration_ms?: number }>;
  app_version: string;
}
export interface QueueAppsBody {
  property_id: string;
  device_ids: string[];
  packages: string[];
  install_now: boolean;
}
/**
 * Keeps an absolute release address, its scheme written in lower case (the
 * backend's downloader takes only "https://"); joins any other to the base address.
 */
export function absoluteReleaseUrl(base: string, url: string): string {
  const scheme = /^(https?):\/\//i.exec(url);
  if (scheme) return scheme[1].toLowerCase() + url.slice(scheme[1].length);
  const root = stripBase(base);
  return url.startsWith("/") ? root + url : `${root}/${url}`;
}

const seg = (value: string) => encodeURIComponent(value);

export class InstallerApiClient {
  constructor(
    readonly baseAddress: string,
    private readonly hooks: SessionHooks,
    private readonly fetchFn: FetchLike = pageFetch,
  ) {}

  async login(email: string, password: string): Promise<TokenAnswer> {
    const attempt = (body: Record<string, string>) =>
      call(this.fetchFn, this.baseAddress, { method: "POST", path: "/staff/v1/auth/login", body }, tokenAnswer);
    try {
      return await attempt({ email, password, client: SIGN_IN_CLIENT });
    } catch (error) {
      if (error instanceof ApiError && error.status === 400) return attempt({ email, password });
      throw error;
    }
  }

  me(): Promise<MeAnswer> {
    return this.authed({ method: "GET", path: "/installer/v1/me" }, meAnswer);
  }

  rooms(propertyId: string): Promise<{ rooms: Room[] }> {
    return this.authed({ method: "GET", path: `/installer/v1/properties/${seg(propertyId)}/rooms` }, roomsAnswer);
  }

  async currentRelease(propertyId: string, channel = "stable"): Promise<ReleaseRecord> {
    const query = new URLSearchParams([
      ["channel", channel],
      ["property_id", propertyId],
    ]).toString();
    const release = await this.authed(
      { method: "GET", path: `/installer/v1/releases/current?${query}` },
      releaseAnswer,
    );
    return { ...release, url: absoluteReleaseUrl(this.baseAddress, release.url) };
  }

  provision(body: ProvisionBody, key: string): Promise<ProvisionAnswer> {
    return this.authed(
      { method: "POST", path: "/installer/v1/devices/provision", body, idempotencyKey: key },
      provisionAnswer,
    );
  }

  async report(deviceId: string, body: ReportBody, key: string): Promise<void> {
    await this.authed(
      { method: "POST", path: `/installer/v1/devices/${seg(deviceId)}/provision-report`, body, idempotencyKey: key },
      ignoredAnswer,
    );
  }

  async createSurvey(
    propertyId: string,
    body: { summary: Record<string, number>; devices: unknown[] },
    key: string,
  ): Promise<void> {
    await this.authed(
      { method: "POST", path: `/installer/v1/properties/${seg(propertyId)}/surveys`, body, idempotencyKey: key },
      ignoredAnswer,
    );
  }

  apps(propertyId: string): Promise<{ apps: AppEntry[] }> {
    return this.authed({ method: "GET", path: `/installer/v1/properties/${seg(propertyId)}/apps` }, appsAnswer);
  }

  queueApps(body: QueueAppsBody, key: string): Promise<QueueAppsAnswer> {
    return this.authed(
      { method: "POST", path: "/installer/v1/devices/apps", body, idempotencyKey: key },
      queueAppsAnswer,
    );
  }

  private async authed<T>(
    options: { method: "GET" | "POST"; path: string; body?: unknown; idempotencyKey?: string },
    shape: AnswerSchema<T>,
  ): Promise<T> {
    if ((await this.hooks.ensureFresh()) === "expired") throw sessionExpiredError();
    const tokenSent = this.hooks.token();
    let response = await send(this.fetchFn, this.baseAddress, { ...options, token: tokenSent });
    if (response.status === 401) {
      const answer = await this.hooks.refresh(tokenSent);
      if (answer === "expired") throw sessionExpiredError();
      if (answer === "ok") {
        response = await send(this.fetchFn, this.baseAddress, { ...options, token: this.hooks.token() });
      }
    }
    return readResult(response, shape, `${options.method} ${options.path.split("?")[0]}`);
  }
}

/** One key per distinct body: an unchanged body reuses its key. */
export class BodyKeyedIdempotency {
  private lastBody: string | null = null;
  private lastKey = "";

  constructor(private readonly newKey: () => string = () => crypto.randomUUID()) {}

  keyFor(body: unknown): string {
    const text = JSON.stringify(body);
    if (text !== this.lastBody) {
      this.lastBody = text;
      this.lastKey = this.newKey();
    }
    return this.lastKey;
  }
}
