/* eslint-disable @typescript-eslint/no-explicit-any -- the JavaScript fakes take whatever JSON a test hands them */
export interface LoggedRequest {
  route: string;
  method: string;
  path: string;
  query: string;
  authorization: string | null;
  idempotencyKey: string | null;
  body: any;
}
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
export interface MockServer {
  state: any;
  log: LoggedRequest[];
  handle(req: { method: string; url: string; headers: Record<string, string>; body: string }): Promise<any>;
  fetch(input: string, init?: RequestInit): Promise<Response>;
  issue(): TokenSet;
  fail(route: string, fault: Fault, times?: number): void;
  clearFaults(): void;
  unauthorizeOnce(token: string): void;
  expireAccess(token: string): void;
  expireAllAccess(): void;
  revokeAllRefresh(): void;
  revokeRefresh(token: string): void;
  held(): string[];
  releaseHeld(route?: string): void;
  requests(route: string): LoggedRequest[];
}
export const CORS_HEADERS: Record<string, string>;
export function createMockServer(options?: {
  prefix?: string;
  now?: () => number;
  accessLifetime?: number;
  refreshLifetime?: number;
}): MockServer;
