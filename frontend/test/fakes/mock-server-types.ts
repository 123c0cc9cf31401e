// The mock provisioning server's types. The server is JavaScript, so that Node
// runs it as it is (the demo's server), and is checked against these.
import type { AppEntry, Property, ReleaseAnswer, Room } from "../../src/api/answers";
import type { ProvisionBody, QueueAppsBody, ReportBody } from "../../src/api/client";

/** The body of each route as the page's client sends it; null for the routes that take none. */
export interface RequestBodies {
  login: { email: string; password: string; client?: string };
  refresh: { refresh_token: string };
  logout: { refresh_token: string };
  me: null;
  rooms: null;
  release: null;
  provision: ProvisionBody;
  report: ReportBody;
  survey: { summary: Record<string, number>; devices: unknown[] };
  apps: null;
  queueApps: QueueAppsBody;
  file: null;
  /** A request no route takes. */
  unknown: unknown;
}
export type RouteName = keyof RequestBodies;

export interface LoggedRequest<R extends RouteName = RouteName> {
  route: R;
  method: string;
  path: string;
  query: string;
  authorization: string | null;
  idempotencyKey: string | null;
  body: RequestBodies[R];
}
/** One logged request of any route, told apart by its route. */
export type AnyLoggedRequest = { [R in RouteName]: LoggedRequest<R> }[RouteName];

export interface Fault {
  status?: number;
  shape?: "html" | "nested" | "empty";
  code?: string;
  message?: string;
  body?: unknown;
  hold?: boolean;
  hang?: boolean;
  drop?: boolean;
  delayMs?: number;
}
export interface TokenSet {
  access_token: string;
  expires_in: number;
  refresh_token: string;
  refresh_expires_in: number;
}
/** The server's data, in the shapes it serves them. */
export interface MockState {
  users: Array<{ email: string; password: string }>;
  properties: Property[];
  /** By property id. */
  rooms: Record<string, Room[]>;
  release: ReleaseAnswer;
  apps: AppEntry[];
  accessLifetime: number;
  refreshLifetime: number;
  rejectClientField: boolean;
  /** Downloads served without sign-in, as the release APK is, by path. */
  files: Record<string, { type: string; bytes: Uint8Array<ArrayBuffer> }>;
}
export interface MockRequest {
  method: string;
  /** The path and query. */
  url: string;
  /** By lower-case name. */
  headers: Record<string, string>;
  body: string;
}
/** An answer, or a connection dropped without one. */
export type MockReply =
  { status: number; headers: Record<string, string>; body: string | Uint8Array<ArrayBuffer> } | { drop: true };
export interface MockServer {
  state: MockState;
  /** Every request, in order; requests() gives one route's with their bodies typed. */
  log: LoggedRequest[];
  handle(req: MockRequest): Promise<MockReply>;
  fetch(input: string, init?: RequestInit): Promise<Response>;
  issue(): TokenSet;
  fail(route: RouteName, fault: Fault, times?: number): void;
  clearFaults(): void;
  unauthorizeOnce(token: string): void;
  expireAccess(token: string): void;
  expireAllAccess(): void;
  revokeAllRefresh(): void;
  revokeRefresh(token: string): void;
  held(): string[];
  releaseHeld(route?: RouteName): void;
  requests<R extends RouteName>(route: R): Array<LoggedRequest<R>>;
}
export interface MockOptions {
  /** What every refresh token starts with. */
  prefix?: string;
  now?: () => number;
  accessLifetime?: number;
  refreshLifetime?: number;
}
