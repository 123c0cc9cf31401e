// @vitest-environment node
import { describe, expect, it } from "vitest";
import { AuthTransport, type TokenAnswer } from "../api/auth";
import { ApiError } from "../api/request";
import { FakeStore } from "../../test/fakes/store";
import { createMockServer } from "../../test/fakes/mock-server.mjs";
import { SessionManager } from "./manager";
import { parseRecord, recordText, type SessionRecord } from "./record";

const SERVER = "https://api.test";
const RT = "trt" + "A".repeat(40) + "_-9";
const RT2 = "trt" + "b".repeat(43);

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

/** A transport whose answers the test hands out one by one. */
class ScriptedTransport {
  refreshCalls: string[] = [];
  logoutCalls: string[] = [];
  pending: Array<ReturnType<typeof deferred<TokenAnswer>>> = [];
  refresh(_base: string, token: string) {
    this.refreshCalls.push(token);
    const d = deferred<TokenAnswer>();
    this.pending.push(d);
    return d.promise;
  }
  async logout(_base: string, token: string) {
    this.logoutCalls.push(token);
  }
}

function setup(now = { t: 1_000_000 }) {
  const store = new FakeStore();
  const transport = new ScriptedTransport();
  const session = new SessionManager(store, transport, () => now.t);
  const events: string[] = [];
  session.subscribe((e) => events.push(e.type));
  return { store, transport, session, now, events };
}

const answer = (over: Partial<TokenAnswer> = {}): TokenAnswer => ({
  access_token: "at-1",
  expires_in: 3600,
  refresh_token: RT,
  refresh_expires_in: 7200,
  ...over,
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("making a session", () => {
  it("uses the default refresh lifetime when none is given", async () => {
    const { session, now } = setup();
    await session.signIn(answer({ refresh_expires_in: undefined }), SERVER);
    expect(session.current!.refresh_expires_at).toBe(now.t + 43_200_000);
    expect(session.current!.access_expires_at).toBe(now.t + 3_600_000);
  });

  it.each([
    ["45 characters", "trt" + "a".repeat(42)],
    ["47 characters", "trt" + "a".repeat(44)],
    ["wrong prefix", "xyz" + "a".repeat(43)],
    ["a plus sign", "trt" + "a".repeat(42) + "+"],
    ["a slash", "trt" + "a".repeat(42) + "/"],
  ])("drops a refresh token with %s; the next call after access expiry expires", async (_n, token) => {
    const { session, now, transport, events } = setup();
    await session.signIn(answer({ refresh_token: token }), SERVER);
    expect(session.current!.refresh_token).toBeNull();
    expect(session.current!.refresh_expires_at).toBe(0);
    now.t += 3_600_000;
    expect(await session.ensureFresh()).toBe("expired");
    expect(transport.refreshCalls).toHaveLength(0);
    expect(events).toEqual(["expired"]);
  });

  it("stores the record with its keys in order and reads it back", async () => {
    const { session, store } = setup();
    await session.signIn(answer(), SERVER);
    expect(Object.keys(JSON.parse(store.value!))).toEqual([
      "v",
      "server",
      "access_token",
      "access_expires_at",
      "refresh_token",
      "refresh_expires_at",
    ]);
    expect(parseRecord(store.value!)).toEqual(session.current);
  });
});

describe("freshness", () => {
  it.each([
    [59_000, 1],
    [61_000, 0],
  ])("with %i ms left makes %i refresh requests", async (left, refreshes) => {
    const { session, now, transport } = setup();
    await session.signIn(answer({ expires_in: 100 }), SERVER);
    now.t += 100_000 - left;
    const fresh = session.ensureFresh();
    transport.pending[0]?.resolve(answer({ access_token: "at-2" }));
    expect(await fresh).toBe("ok");
    expect(transport.refreshCalls).toHaveLength(refreshes);
  });
});

describe("single flight", () => {
  it("shares one refresh among concurrent callers", async () => {
    const { session, now, transport } = setup();
    await session.signIn(answer({ expires_in: 10 }), SERVER);
    now.t += 20_000;
    const calls = [session.ensureFresh(), session.refresh("at-1"), session.ensureFresh()];
    expect(transport.refreshCalls).toHaveLength(1);
    transport.pending[0].resolve(answer({ access_token: "at-2", refresh_token: RT2 }));
    expect(await Promise.all(calls)).toEqual(["ok", "ok", "ok"]);
    expect(session.current!.access_token).toBe("at-2");
  });

  it("answers ok at once when another refresh already replaced the token", async () => {
    const { session, transport } = setup();
    await session.signIn(answer({ access_token: "at-new" }), SERVER);
    expect(await session.refresh("at-old")).toBe("ok");
    expect(transport.refreshCalls).toHaveLength(0);
  });

  it("shares one restore", async () => {
    const { session, store } = setup();
    store.value = recordText({
      v: 1,
      server: SERVER,
      access_token: "at",
      access_expires_at: 9e15,
      refresh_token: null,
      refresh_expires_at: 0,
    });
    let gets = 0;
    const get = store.get.bind(store);
    store.get = () => (gets++, get());
    expect(await Promise.all([session.restore(), session.restore()])).toEqual(["ok", "ok"]);
    expect(gets).toBe(1);
  });
});

describe("generation", () => {
  it("drops a refresh that ends after sign-out", async () => {
    const { session, now, transport, store } = setup();
    await session.signIn(answer({ expires_in: 10 }), SERVER);
    now.t += 20_000;
    const pending = session.ensureFresh();
    await session.signOut();
    const setsBefore = store.sets.length;
    transport.pending[0].resolve(answer({ access_token: "at-late" }));
    expect(await pending).toBe("expired");
    expect(session.current).toBeNull();
    expect(store.sets.length).toBe(setsBefore);
    expect(store.value).toBeNull();
    expect(transport.logoutCalls).toEqual([RT]);
  });

  it("keeps a new sign-in and the refresh started after it", async () => {
    const { session, now, transport } = setup();
    await session.signIn(answer({ expires_in: 10 }), SERVER);
    now.t += 20_000;
    const old = session.ensureFresh();
    await session.signIn(answer({ access_token: "at-b", expires_in: 10, refresh_token: RT2 }), SERVER);
    now.t += 20_000;
    const newer = session.ensureFresh();
    expect(transport.refreshCalls).toEqual([RT, RT2]);
    transport.pending[0].resolve(answer({ access_token: "at-late" }));
    expect(await old).toBe("expired");
    expect(session.current!.access_token).toBe("at-b");
    // The newer refresh is still the one in progress: no third request.
    const joined = session.ensureFresh();
    expect(transport.refreshCalls).toHaveLength(2);
    transport.pending[1].resolve(answer({ access_token: "at-c", refresh_token: RT2 }));
    expect(await Promise.all([newer, joined])).toEqual(["ok", "ok"]);
    expect(session.current!.access_token).toBe("at-c");
  });
});

describe("refresh failures", () => {
  it.each([400, 401, 403])("a %i expires the session", async (status) => {
    const { session, now, transport, store, events } = setup();
    await session.signIn(answer({ expires_in: 10 }), SERVER);
    now.t += 20_000;
    const pending = session.ensureFresh();
    transport.pending[0].reject(new ApiError(status, "refused", "no"));
    expect(await pending).toBe("expired");
    expect(session.current).toBeNull();
    expect(store.value).toBeNull();
    expect(events).toEqual(["expired"]);
  });

  it.each([
    ["a 500", new ApiError(500, "http_500", "Internal Server Error")],
    ["a network error", new TypeError("Failed to fetch")],
  ])("%s gives offline and keeps the session", async (_n, error) => {
    const { session, now, transport } = setup();
    await session.signIn(answer({ expires_in: 10 }), SERVER);
    now.t += 20_000;
    const pending = session.ensureFresh();
    transport.pending[0].reject(error);
    expect(await pending).toBe("offline");
    expect(session.current!.refresh_token).toBe(RT);
  });

  it("keeps the old refresh token and its expiry when the answer has none", async () => {
    const { session, now, transport } = setup();
    await session.signIn(answer({ expires_in: 10 }), SERVER);
    const expiry = session.current!.refresh_expires_at;
    now.t += 20_000;
    const pending = session.ensureFresh();
    transport.pending[0].resolve(answer({ access_token: "at-2", refresh_token: undefined, refresh_expires_in: 99 }));
    expect(await pending).toBe("ok");
    expect(session.current!.refresh_token).toBe(RT);
    expect(session.current!.refresh_expires_at).toBe(expiry);
  });
});

describe("restore", () => {
  const record = (over: Partial<Record<keyof SessionRecord, unknown>>) =>
    JSON.stringify({
      v: 1,
      server: SERVER,
      access_token: "at",
      access_expires_at: 5_000_000,
      refresh_token: RT,
      refresh_expires_at: 9_000_000,
      ...over,
    });

  it.each([
    ["nothing stored", null, "none", 0],
    ["v 2", record({ v: 2 }), "none", 1],
    ["both tokens null", record({ access_token: null, refresh_token: null }), "none", 1],
    ["empty server", record({ server: "" }), "none", 1],
    ["non-finite expiry", record({ access_expires_at: "soon" }), "none", 1],
    ["malformed refresh token", record({ refresh_token: "trt-short" }), "none", 1],
    ["not JSON", "{", "none", 1],
    ["fresh access token", record({}), "ok", 0],
    ["stale access, no refresh token", record({ access_expires_at: 0, refresh_token: null }), "expired", 1],
    ["stale access, expired refresh", record({ access_expires_at: 0, refresh_expires_at: 10 }), "expired", 1],
  ])("%s", async (_n, stored, outcome, clears) => {
    const { session, store, transport } = setup();
    store.value = stored;
    expect(await session.restore()).toBe(outcome);
    expect(store.clears).toBe(clears);
    expect(transport.refreshCalls).toHaveLength(0);
  });

  it("clears and answers read_failed when reading fails", async () => {
    const { session, store } = setup();
    store.failGet = true;
    expect(await session.restore()).toBe("read_failed");
    expect(store.clears).toBe(1);
  });

  it("answers none without clearing when there is no secret store at all", async () => {
    const { session, store } = setup();
    store.failGet = "unavailable";
    expect(await session.restore()).toBe("none");
    expect(store.clears).toBe(0);
  });

  it("refreshes a stale access token with a live refresh token", async () => {
    const { session, store, transport } = setup();
    store.value = record({ access_token: null, access_expires_at: 0 });
    const pending = session.restore();
    await flush();
    expect(transport.refreshCalls).toEqual([RT]);
    transport.pending[0].resolve(answer({ access_token: "at-2", refresh_token: RT2 }));
    expect(await pending).toBe("ok");
    expect(session.current!.access_token).toBe("at-2");
  });
});

describe("persist", () => {
  it("stores without the access token after too_large; memory keeps it", async () => {
    const { session, store, events } = setup();
    store.limit = 200;
    await session.signIn(answer({ access_token: "x".repeat(300) }), SERVER);
    expect(store.sets).toHaveLength(2);
    const second = JSON.parse(store.sets[1]);
    expect(second.access_token).toBeNull();
    expect(second.access_expires_at).toBe(0);
    expect(session.current!.access_token).toBe("x".repeat(300));
    expect(events).toEqual([]);
  });

  it.each([
    ["another failure", { failSet: "keychain_locked" }],
    ["a second too_large", { limit: 10 }],
  ])("emits store_failed on %s and stays usable", async (_n, over) => {
    const { session, store, events } = setup();
    Object.assign(store, over);
    await session.signIn(answer(), SERVER);
    expect(events).toEqual(["store_failed"]);
    expect(await session.ensureFresh()).toBe("ok");
  });
});

describe("against the mock server", () => {
  it("signs in, refreshes with rotation and signs out", async () => {
    const server = createMockServer({ accessLifetime: 30 });
    const store = new FakeStore();
    const session = new SessionManager(store, new AuthTransport(server.fetch));
    await session.signIn(server.issue(), SERVER);
    // 30 s lifetime is inside the freshness margin.
    expect(await session.ensureFresh()).toBe("ok");
    expect(server.requests("refresh")).toHaveLength(1);
    const rotated = session.current!.refresh_token!;
    expect(await session.signOut()).toBe(true);
    expect(server.requests("logout")[0].body).toEqual({ refresh_token: rotated });
    expect(store.value).toBeNull();
  });

  it("says so when the stored sign-in cannot be removed, and tells the server all the same", async () => {
    const server = createMockServer();
    const store = new FakeStore();
    const session = new SessionManager(store, new AuthTransport(server.fetch));
    await session.signIn(server.issue(), SERVER);
    store.failClear = true;
    expect(await session.signOut()).toBe(false);
    expect(session.current).toBeNull();
    expect(server.requests("logout")).toHaveLength(1);
  });
});
