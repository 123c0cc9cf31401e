// @ts-check
// A stand-in for the provisioning server: the handlers are written once and
// served either as an in-process fetch (unit tests) or over HTTPS (browser tests).
// Node runs it as it is (the demo's server); its types are in mock-server-types.ts.
import { randomBytes, randomUUID } from "node:crypto";

/**
 * @import { AnyLoggedRequest, LoggedRequest, MockOptions, MockReply, MockRequest, MockState, TokenSet } from "./mock-server-types"
 * @typedef {import("./mock-server-types").Fault} Fault
 * @typedef {import("./mock-server-types").MockServer} MockServer
 * @typedef {import("./mock-server-types").RouteName} RouteName
 * @typedef {Exclude<MockReply, { drop: true }>} Answer
 */

/** @type {Record<number, string>} */
const STATUS_TEXT = {
  200: "OK",
  201: "Created",
  204: "No Content",
  400: "Bad Request",
  401: "Unauthorized",
  403: "Forbidden",
  404: "Not Found",
  409: "Conflict",
  422: "Unprocessable Entity",
  500: "Internal Server Error",
  502: "Bad Gateway",
  503: "Service Unavailable",
};

/** @type {Array<[RouteName, string, RegExp]>} */
const ROUTES = [
  ["login", "POST", /^\/staff\/v1\/auth\/login$/],
  ["refresh", "POST", /^\/staff\/v1\/auth\/refresh$/],
  ["logout", "POST", /^\/staff\/v1\/auth\/logout$/],
  ["me", "GET", /^\/installer\/v1\/me$/],
  ["rooms", "GET", /^\/installer\/v1\/properties\/([^/]+)\/rooms$/],
  ["release", "GET", /^\/installer\/v1\/releases\/current$/],
  ["provision", "POST", /^\/installer\/v1\/devices\/provision$/],
  ["report", "POST", /^\/installer\/v1\/devices\/([^/]+)\/provision-report$/],
  ["survey", "POST", /^\/installer\/v1\/properties\/([^/]+)\/surveys$/],
  ["apps", "GET", /^\/installer\/v1\/properties\/([^/]+)\/apps$/],
  ["queueApps", "POST", /^\/installer\/v1\/devices\/apps$/],
  ["file", "GET", /^\/files\/([^/]+)$/],
];

export const CORS_HEADERS = {
  "Access-Control-Allow-Methods": "GET, POST",
  "Access-Control-Allow-Headers": "Authorization, Content-Type, Idempotency-Key, Accept",
  "Access-Control-Max-Age": "600",
};

function deferred() {
  /** @type {() => void} */
  let resolve = () => undefined;
  /** @type {Promise<void>} */
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
}

/**
 * @param {MockOptions} [options]
 * @returns {MockServer}
 */
export function createMockServer(options = {}) {
  const prefix = options.prefix ?? "trt";
  const now = options.now ?? (() => Date.now());
  /** @type {MockState} */
  const state = {
    users: [{ email: "tech@example.com", password: "hunter2-pass" }],
    properties: [
      { id: "p-1", name: "Hotel Melati", property_type: "hotel" },
      { id: "p 2/b", name: "RS Harapan", property_type: "hospital" },
    ],
    rooms: {
      "p-1": [
        { id: "r-101", number: "101", room_type: "Deluxe", installable: true, devices: [] },
        { id: "r-102", number: "102", installable: false, devices: [{ id: "d-0" }] },
      ],
    },
    release: {
      version_code: 10500,
      version_name: "1.5.0",
      channel: "stable",
      url: "/files/tarsel-1.5.0.apk",
      sha256: "a".repeat(64),
      size_bytes: 1234,
    },
    apps: [
      {
        package: "com.example.tv",
        name: "Example TV",
        version_name: "2.0",
        version_code: 20,
        size_bytes: 5_400_000,
        targeted: true,
      },
    ],
    accessLifetime: options.accessLifetime ?? 3600,
    refreshLifetime: options.refreshLifetime ?? 43_200,
    rejectClientField: false,
    // Downloads served without sign-in, as the release APK is: path -> { type, bytes }.
    files: {},
  };
  /** @type {Map<string, number>} token -> expiry ms */
  const access = new Map();
  /** @type {Map<string, number>} token -> expiry ms */
  const refresh = new Map();
  /** @type {LoggedRequest[]} */
  const log = [];
  /** @type {Map<RouteName, Fault[]>} route -> list of faults */
  const faults = new Map();
  /** @type {Array<{ route: RouteName; release: () => void }>} */
  const held = [];
  /** @type {Set<string>} */
  const unauthorizedOnce = new Set();

  /** @returns {TokenSet} */
  function issue() {
    const accessToken = `at-${randomUUID()}`;
    const refreshToken = prefix + randomBytes(32).toString("base64url");
    access.set(accessToken, now() + state.accessLifetime * 1000);
    refresh.set(refreshToken, now() + state.refreshLifetime * 1000);
    return {
      access_token: accessToken,
      expires_in: state.accessLifetime,
      refresh_token: refreshToken,
      refresh_expires_in: state.refreshLifetime,
    };
  }

  /** @type {(status: number, value: unknown) => Answer} */
  const json = (status, value) => ({
    status,
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(value),
  });
  /** @type {(status: number, code: string, message: string) => Answer} */
  const error = (status, code, message) => json(status, { code, message });

  /** @param {Record<string, string>} headers */
  function authorized(headers) {
    const auth = headers.authorization ?? "";
    const token = auth.startsWith("Bearer ") ? auth.slice(7) : "";
    if (unauthorizedOnce.delete(token)) return false;
    const expiry = access.get(token);
    return expiry !== undefined && expiry > now();
  }

  /**
   * The answer to one logged request.
   * @param {AnyLoggedRequest} request
   * @param {RegExpMatchArray} match
   * @param {URLSearchParams} query
   * @param {Record<string, string>} headers
   * @returns {Answer}
   */
  function route(request, match, query, headers) {
    const { route: name, body } = request;
    switch (name) {
      case "login": {
        if (state.rejectClientField && body && "client" in body)
          return error(400, "bad_request", "unknown field client");
        const user = state.users.find((u) => u.email === body?.email && u.password === body?.password);
        if (!user) return error(401, "invalid_credentials", "Wrong email or password");
        return json(200, issue());
      }
      case "refresh": {
        const token = body?.refresh_token;
        const expiry = refresh.get(token);
        if (expiry === undefined || expiry <= now()) return error(401, "invalid_refresh", "Refresh token refused");
        refresh.delete(token); // rotating refresh tokens
        return json(200, issue());
      }
      case "logout":
        refresh.delete(body?.refresh_token);
        return { status: 204, headers: {}, body: "" };
      case "file": {
        const file = state.files[request.path];
        if (!file) return error(404, "not_found", "No such file");
        return { status: 200, headers: { "Content-Type": file.type }, body: file.bytes };
      }
      default:
        break;
    }
    if (!authorized(headers)) return error(401, "unauthorized", "Access token missing or expired");
    switch (name) {
      case "me":
        return json(200, { properties: state.properties });
      case "rooms":
        return json(200, { rooms: state.rooms[decodeURIComponent(match[1])] ?? [] });
      case "release":
        return json(200, { ...state.release, channel: query.get("channel") ?? "stable" });
      case "provision": {
        const room = Object.values(state.rooms)
          .flat()
          .find((r) => r.id === body?.room_id);
        if (room && !room.installable) return error(409, "room_not_contracted", "Room not covered by the contract");
        const id = `dev-${log.length}`;
        // The room lists the TV registered in it from now on.
        if (room) room.devices = [...(room.devices ?? []), { id }];
        return json(201, {
          device: { id },
          provision_id: `prov-${log.length}`,
          activation: { code: "K7M2QX", install_id: body?.install_id ?? randomUUID() },
        });
      }
      case "report":
        return { status: 204, headers: {}, body: "" };
      case "survey":
        return json(201, { id: `survey-${log.length}` });
      case "apps":
        return json(200, { apps: state.apps });
      case "queueApps": {
        const known = new Set(state.apps.map((a) => a.package));
        if ((body?.packages ?? []).some((p) => !known.has(p)))
          return error(422, "APP_NOT_AVAILABLE", "App not available");
        return json(200, {
          devices: (body?.device_ids ?? []).map((id) => ({
            device_id: id,
            queued: body.packages.map((p) => ({ package: p })),
          })),
        });
      }
      default:
        return error(404, "not_found", "No such endpoint");
    }
  }

  /**
   * @param {Answer} reply
   * @param {string | undefined} origin
   * @returns {Answer}
   */
  function withCors(reply, origin) {
    return { ...reply, headers: { ...reply.headers, "Access-Control-Allow-Origin": origin || "*", ...CORS_HEADERS } };
  }

  /**
   * @param {MockRequest} req
   * @returns {Promise<MockReply>}
   */
  async function handle(req) {
    const origin = req.headers.origin;
    if (req.method === "OPTIONS") return withCors({ status: 204, headers: {}, body: "" }, origin);
    const url = new URL(req.url, "https://mock.invalid");
    const found = ROUTES.find(([, method, pattern]) => method === req.method && pattern.test(url.pathname));
    let body;
    try {
      body = req.body ? JSON.parse(req.body) : null;
    } catch {
      body = null;
    }
    const name = found?.[0] ?? "unknown";
    /** @type {AnyLoggedRequest} */
    const request = {
      route: name,
      method: req.method,
      path: url.pathname,
      query: url.search.slice(1),
      authorization: req.headers.authorization ?? null,
      idempotencyKey: req.headers["idempotency-key"] ?? null,
      body,
    };
    log.push(request);
    const list = faults.get(name);
    const fault = list?.shift();
    if (list && list.length === 0) faults.delete(name);
    if (fault?.hold || fault?.delayMs) {
      const gate = deferred();
      const entry = { route: name, release: gate.resolve };
      if (fault.hold) held.push(entry);
      else setTimeout(gate.resolve, fault.delayMs);
      await gate.promise;
      const index = held.indexOf(entry);
      if (index >= 0) held.splice(index, 1);
    }
    if (fault?.hang) return new Promise(() => undefined).then(() => ({ status: 0, headers: {}, body: "" }));
    if (fault?.drop) return { drop: true };
    if (fault?.status) {
      const shaped =
        fault.shape === "html"
          ? {
              status: fault.status,
              headers: { "Content-Type": "text/html" },
              body: "<html><body>Bad gateway</body></html>",
            }
          : fault.shape === "nested"
            ? json(fault.status, {
                error: { code: fault.code ?? "nested_code", message: fault.message ?? "Nested message" },
              })
            : fault.status === 204 || fault.shape === "empty"
              ? { status: fault.status, headers: {}, body: "" }
              : fault.body !== undefined
                ? json(fault.status, fault.body)
                : error(fault.status, fault.code ?? `mock_${fault.status}`, fault.message ?? "Mock failure");
      return withCors(shaped, origin);
    }
    if (!found) return withCors(error(404, "not_found", "No such endpoint"), origin);
    const match = /** @type {RegExpMatchArray} */ (url.pathname.match(found[2]));
    return withCors(route(request, match, url.searchParams, req.headers), origin);
  }

  /**
   * The same handlers as a fetch function.
   * @param {string} input
   * @param {RequestInit} [init]
   * @returns {Promise<Response>}
   */
  async function fetchFn(input, init = {}) {
    const url = new URL(String(input));
    /** @type {Record<string, string>} */
    const headers = {};
    new Headers(init.headers ?? {}).forEach((value, key) => (headers[key] = value));
    const signal = init.signal;
    if (signal?.aborted) throw signal.reason ?? new DOMException("Aborted", "AbortError");
    const pending = handle({
      method: init.method ?? "GET",
      url: url.pathname + url.search,
      headers,
      // The page's client sends its bodies as text.
      body: /** @type {string} */ (init.body ?? ""),
    });
    const reply = await (signal
      ? Promise.race([
          pending,
          /** @type {Promise<never>} */ (
            new Promise((_, reject) =>
              signal.addEventListener(
                "abort",
                () => reject(signal.reason ?? new DOMException("Aborted", "AbortError")),
                {
                  once: true,
                },
              ),
            )
          ),
        ])
      : pending);
    if ("drop" in reply) throw new TypeError("Failed to fetch");
    const body = reply.status === 204 ? null : reply.body;
    return new Response(body, {
      status: reply.status,
      statusText: STATUS_TEXT[reply.status] ?? "",
      headers: reply.headers,
    });
  }

  return {
    state,
    log,
    handle,
    fetch: fetchFn,
    issue,
    /** Queues a fault for the next call(s) of a route. */
    fail(name, fault, times = 1) {
      const list = faults.get(name) ?? [];
      for (let i = 0; i < times; i += 1) list.push(fault);
      faults.set(name, list);
    },
    clearFaults() {
      faults.clear();
    },
    unauthorizeOnce(token) {
      unauthorizedOnce.add(token);
    },
    expireAccess(token) {
      if (access.has(token)) access.set(token, 0);
    },
    expireAllAccess() {
      for (const token of access.keys()) access.set(token, 0);
    },
    revokeAllRefresh() {
      refresh.clear();
    },
    revokeRefresh(token) {
      refresh.delete(token);
    },
    held: () => held.map((h) => h.route),
    releaseHeld(name) {
      for (const entry of [...held]) if (!name || entry.route === name) entry.release();
    },
    /**
     * @template {RouteName} R
     * @param {R} name
     */
    requests(name) {
      /**
       * @param {LoggedRequest} entry
       * @returns {entry is LoggedRequest<R>}
       */
      const ofRoute = (entry) => entry.route === name;
      return log.filter(ofRoute);
    },
  };
}
