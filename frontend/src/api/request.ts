// The one request routine shared by the server clients.

export class ApiError extends Error {
  readonly status: number;
  readonly code: string;

  constructor(status: number, code: string, message: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.code = code;
  }
}

export const sessionExpiredError = () => new ApiError(401, "SESSION_EXPIRED", "Session expired");

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

/** The web view's own fetch, looked up at call time. */
export const pageFetch: FetchLike = (input, init) => globalThis.fetch(input, init);

/** A server that accepts the connection but never answers must not hang a caller forever. */
export const REQUEST_TIMEOUT_MS = 60_000;

export function stripBase(base: string): string {
  return base.replace(/\/+$/, "");
}

export interface RequestOptions {
  method: "GET" | "POST";
  path: string;
  body?: unknown;
  token?: string | null;
  idempotencyKey?: string;
  timeoutMs?: number;
}

export interface Reply {
  status: number;
  statusText: string;
  text: string;
}

export async function send(fetchFn: FetchLike, base: string, options: RequestOptions): Promise<Reply> {
  const headers: Record<string, string> = { Accept: "application/json" };
  if (options.body !== undefined) headers["Content-Type"] = "application/json";
  // A missing token sends no header at all; the 401 path then refreshes.
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  if (options.idempotencyKey) headers["Idempotency-Key"] = options.idempotencyKey;
  const controller = new AbortController();
  const timer = setTimeout(
    () => controller.abort(new DOMException("The request timed out", "TimeoutError")),
    options.timeoutMs ?? REQUEST_TIMEOUT_MS,
  );
  try {
    const response = await fetchFn(stripBase(base) + options.path, {
      method: options.method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      signal: controller.signal,
    });
    // The body is read under the same deadline as the head.
    const text = response.status === 204 ? "" : await response.text();
    return { status: response.status, statusText: response.statusText, text };
  } finally {
    clearTimeout(timer);
  }
}

/** Sends one request and turns its answer into the result. */
export async function call<T>(fetchFn: FetchLike, base: string, options: RequestOptions): Promise<T> {
  return readResult<T>(await send(fetchFn, base, options));
}

/** Turns a response into its value or an ApiError. */
export function readResult<T>(response: Reply): T {
  if (response.status >= 200 && response.status < 300) {
    if (response.status === 204) return undefined as T;
    // An empty success body carries no value.
    return (response.text.trim() === "" ? undefined : JSON.parse(response.text)) as T;
  }
  let code = `http_${response.status}`;
  let message = response.statusText;
  const text = response.text;
  try {
    const body = JSON.parse(text) as unknown;
    if (body && typeof body === "object") {
      const record = body as { code?: unknown; message?: unknown; error?: { code?: unknown; message?: unknown } };
      const inner = record.error && typeof record.error === "object" ? record.error : undefined;
      if (typeof record.code === "string" && record.code) code = record.code;
      else if (inner && typeof inner.code === "string" && inner.code) code = inner.code;
      if (typeof record.message === "string" && record.message) message = record.message;
      else if (inner && typeof inner.message === "string" && inner.message) message = inner.message;
    }
  } catch {
    // Not JSON: keep the status-based code and text.
  }
  throw new ApiError(response.status, code, message);
}
