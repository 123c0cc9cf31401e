// The one request routine shared by the server clients.
import { recordError } from "../diag/errors";
import { fitAnswer, type AnswerSchema } from "./answers";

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

/**
 * A success answer the page cannot use: not JSON, or not of the shape the
 * page relies on. `request` names the call, `path` the misfit inside the
 * answer ("" for the answer as a whole), `problem` what did not fit.
 */
export class UnexpectedAnswerError extends Error {
  readonly request: string;
  readonly path: string;
  readonly problem: string;

  constructor(request: string, path: string, problem: string) {
    super(`the server answered in an unexpected form: ${request}${path ? ` ${path}` : ""}: ${problem}`);
    this.name = "UnexpectedAnswerError";
    this.request = request;
    this.path = path;
    this.problem = problem;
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

/** Sends one request and turns its answer into the result of the given shape. */
export async function call<T>(
  fetchFn: FetchLike,
  base: string,
  options: RequestOptions,
  shape: AnswerSchema<T>,
): Promise<T> {
  return readResult(await send(fetchFn, base, options), shape, `${options.method} ${options.path.split("?")[0]}`);
}

/**
 * Turns a response into its value, checked against the shape the caller
 * relies on, or into an ApiError; a success answer that does not fit raises
 * UnexpectedAnswerError, which is noted in the diagnostics.
 */
export function readResult<T>(response: Reply, shape: AnswerSchema<T>, request = "answer"): T {
  if (response.status >= 200 && response.status < 300) {
    const misfit = (path: string, problem: string) => {
      const error = new UnexpectedAnswerError(request, path, problem);
      recordError("server", error.message);
      return error;
    };
    // 204, or an empty success body, carries no value.
    let value: unknown;
    if (response.status !== 204 && response.text.trim() !== "") {
      try {
        value = JSON.parse(response.text);
      } catch {
        throw misfit("", "not JSON");
      }
    }
    const fitted = fitAnswer(shape, value);
    if (!fitted.fits) throw misfit(fitted.path, fitted.problem);
    return fitted.value;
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
