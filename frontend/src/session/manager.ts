import { AuthTransport, type TokenAnswer } from "../api/auth";
import type { FreshAnswer, SessionHooks } from "../api/client";
import { ApiError } from "../api/request";
import {
  DEFAULT_REFRESH_LIFETIME_S,
  FRESH_MARGIN_MS,
  REFRESH_TOKEN_PREFIX,
  isRefreshTokenForm,
  parseRecord,
  recordText,
  type SessionRecord,
} from "./record";
import type { SessionStore } from "./store";

export type RestoreAnswer = "ok" | "none" | "expired" | "read_failed" | "offline";
export type SessionEvent = { type: "store_failed" } | { type: "expired" };

type Transport = Pick<AuthTransport, "refresh" | "logout">;

/** One run at a time; callers meanwhile share it. Only the run still held may let go of itself. */
class SingleFlight<T> {
  current: Promise<T> | null = null;

  start(task: () => Promise<T>): Promise<T> {
    const run = task().finally(() => {
      if (this.current === run) this.current = null;
    });
    this.current = run;
    return run;
  }
}

export class SessionManager {
  private session: SessionRecord | null = null;
  private readonly inflight = new SingleFlight<FreshAnswer>();
  private readonly restoring = new SingleFlight<RestoreAnswer>();
  private generation = 0;
  private listeners = new Set<(event: SessionEvent) => void>();

  constructor(
    private readonly store: SessionStore,
    private readonly transport: Transport,
    private readonly now: () => number = () => Date.now(),
    private readonly prefix: string = REFRESH_TOKEN_PREFIX,
  ) {}

  get server(): string | null {
    return this.session?.server ?? null;
  }

  get current(): SessionRecord | null {
    return this.session;
  }

  get hooks(): SessionHooks {
    return {
      token: () => this.session?.access_token ?? null,
      ensureFresh: () => this.ensureFresh(),
      refresh: (tokenSent) => this.refresh(tokenSent),
    };
  }

  subscribe(listener: (event: SessionEvent) => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  async signIn(answer: TokenAnswer, server: string): Promise<void> {
    this.generation += 1;
    this.inflight.current = null;
    this.session = this.makeSession(answer, server);
    await this.persist(this.session);
  }

  restore(): Promise<RestoreAnswer> {
    return this.restoring.current ?? this.restoring.start(() => this.runRestore());
  }

  async ensureFresh(): Promise<FreshAnswer> {
    if (!this.session) return "expired";
    if (this.inflight.current) return this.inflight.current;
    if (this.isFresh(this.session)) return "ok";
    return this.refresh();
  }

  refresh(tokenSent?: string | null): Promise<FreshAnswer> {
    if (this.inflight.current) return this.inflight.current;
    const session = this.session;
    if (!session) return Promise.resolve("expired");
    if (tokenSent && tokenSent !== session.access_token && this.isFresh(session)) return Promise.resolve("ok");
    return this.inflight.start(() => this.runRefresh(session));
  }

  /**
   * Forgets the session and tells the server. Answers false when the stored
   * sign-in could not be removed (a keyring that stays locked), so the next
   * start would find it again; the server is told all the same.
   */
  async signOut(): Promise<boolean> {
    const previous = this.session;
    this.forget();
    const cleared = await this.store.clear().then(
      () => true,
      () => false,
    );
    if (previous?.refresh_token) {
      await this.transport.logout(previous.server, previous.refresh_token).catch(() => undefined);
    }
    return cleared;
  }

  /** A failed clear is ignored everywhere. */
  private clearStore(): Promise<void> {
    return this.store.clear().catch(() => undefined);
  }

  private emit(event: SessionEvent): void {
    for (const listener of [...this.listeners]) listener(event);
  }

  private forget(): void {
    this.generation += 1;
    this.session = null;
    this.inflight.current = null;
  }

  private async expire(): Promise<void> {
    this.forget();
    await this.clearStore();
    this.emit({ type: "expired" });
  }

  private isFresh(record: SessionRecord): boolean {
    return record.access_token !== null && record.access_expires_at - this.now() > FRESH_MARGIN_MS;
  }

  private hasLiveRefresh(record: SessionRecord): boolean {
    return record.refresh_token !== null && record.refresh_expires_at > this.now();
  }

  private makeSession(answer: TokenAnswer, server: string): SessionRecord {
    const now = this.now();
    const refreshToken = isRefreshTokenForm(answer.refresh_token, this.prefix) ? answer.refresh_token : null;
    const lifetime =
      typeof answer.refresh_expires_in === "number" &&
      Number.isFinite(answer.refresh_expires_in) &&
      answer.refresh_expires_in > 0
        ? answer.refresh_expires_in
        : DEFAULT_REFRESH_LIFETIME_S;
    const expiresIn = Number.isFinite(answer.expires_in) ? Math.max(0, answer.expires_in) : 0;
    return {
      v: 1,
      server,
      access_token: answer.access_token,
      access_expires_at: now + expiresIn * 1000,
      refresh_token: refreshToken,
      refresh_expires_at: refreshToken ? now + lifetime * 1000 : 0,
    };
  }

  private async persist(record: SessionRecord): Promise<void> {
    try {
      await this.store.set(recordText(record));
      return;
    } catch (error) {
      if (error === "too_large" && record.refresh_token) {
        try {
          await this.store.set(recordText({ ...record, access_token: null, access_expires_at: 0 }));
          return;
        } catch {
          // Falls through to the event.
        }
      }
    }
    this.emit({ type: "store_failed" });
  }

  private async runRestore(): Promise<RestoreAnswer> {
    let text: string | null;
    try {
      text = await this.store.get();
    } catch (error) {
      // No secret store at all (no Secret Service on the bus): nothing can
      // have been stored, so there is nothing that failed to be read.
      if (error === "unavailable") return "none";
      await this.clearStore();
      return "read_failed";
    }
    const record = text === null ? null : parseRecord(text, this.prefix);
    if (!record) {
      if (text !== null) await this.clearStore();
      return "none";
    }
    this.session = record;
    if (this.isFresh(record)) return "ok";
    if (!this.hasLiveRefresh(record)) {
      this.forget();
      await this.clearStore();
      return "expired";
    }
    return this.refresh();
  }

  private async runRefresh(session: SessionRecord): Promise<FreshAnswer> {
    const generation = this.generation;
    if (!this.hasLiveRefresh(session)) {
      await this.expire();
      return "expired";
    }
    try {
      const answer = await this.transport.refresh(session.server, session.refresh_token as string);
      if (this.generation !== generation) return "expired";
      const next = this.makeSession(answer, session.server);
      if (!next.refresh_token) {
        next.refresh_token = session.refresh_token;
        next.refresh_expires_at = session.refresh_expires_at;
      }
      this.session = next;
      await this.persist(next);
      return "ok";
    } catch (error) {
      if (this.generation !== generation) return "expired";
      if (error instanceof ApiError && (error.status === 400 || error.status === 401 || error.status === 403)) {
        await this.expire();
        return "expired";
      }
      return "offline";
    }
  }
}
