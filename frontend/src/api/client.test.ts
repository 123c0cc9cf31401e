// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { createMockServer, type MockServer } from "../../test/fakes/mock-server.mjs";
import { AuthTransport } from "./auth";
import { InstallerApiClient, absoluteReleaseUrl, BodyKeyedIdempotency, type SessionHooks } from "./client";
import { ignoredAnswer } from "./answers";
import { ApiError, readResult } from "./request";
import { SessionManager } from "../session/manager";
import { FakeStore } from "../../test/fakes/store";

const BASE = "https://api.test";

function signedIn(server: MockServer, base = BASE) {
  const store = new FakeStore();
  const session = new SessionManager(store, new AuthTransport(server.fetch), () => Date.now());
  const client = new InstallerApiClient(base, session.hooks, server.fetch);
  return { store, session, client };
}

async function login(server: MockServer, base = BASE) {
  const parts = signedIn(server, base);
  const answer = await parts.client.login("tech@example.com", "hunter2-pass");
  await parts.session.signIn(answer, base);
  server.log.length = 0;
  return parts;
}

afterEach(() => {
  vi.useRealTimers();
});

describe("turning a response into a result", () => {
  const reply = (status: number, statusText: string, text: string) => ({ status, statusText, text });
  it.each([
    ["code and message", reply(422, "Unprocessable Entity", '{"code":"x","message":"y"}'), "x", "y"],
    ["nested error record", reply(409, "Conflict", '{"error":{"code":"x","message":"y"}}'), "x", "y"],
    ["HTML body", reply(502, "Bad Gateway", "<html>oops</html>"), "http_502", "Bad Gateway"],
    ["JSON without fields", reply(500, "Internal Server Error", "{}"), "http_500", "Internal Server Error"],
    ["message only", reply(403, "Forbidden", '{"message":"no"}'), "http_403", "no"],
  ])("%s", (_name, response, code, message) => {
    expect.assertions(4);
    try {
      readResult(response, ignoredAnswer);
    } catch (error) {
      expect(error).toBeInstanceOf(ApiError);
      expect((error as ApiError).status).toBe(response.status);
      expect((error as ApiError).code).toBe(code);
      expect((error as ApiError).message).toBe(message);
    }
  });

  it("gives no value for 204 and the parsed JSON for other 2xx", () => {
    expect(readResult(reply(204, "No Content", ""), ignoredAnswer)).toBeUndefined();
    expect(readResult(reply(201, "Created", '{"a":1}'), ignoredAnswer)).toEqual({ a: 1 });
  });
});

describe("addresses", () => {
  it("strips trailing slashes, encodes path ids and orders the query", async () => {
    const server = createMockServer();
    const { client } = await login(server, "https://h///");
    const urls: string[] = [];
    const spy = (input: string, init?: RequestInit) => {
      urls.push(input);
      return server.fetch(input, init);
    };
    const c = new InstallerApiClient("https://h///", (client as unknown as { hooks: SessionHooks }).hooks, spy);
    await c.rooms("p 2/b");
    await c.currentRelease("p 2/b");
    const plain = new InstallerApiClient("https://h", (client as unknown as { hooks: SessionHooks }).hooks, spy);
    await plain.rooms("p 2/b");
    expect(urls).toEqual([
      "https://h/installer/v1/properties/p%202%2Fb/rooms",
      "https://h/installer/v1/releases/current?channel=stable&property_id=p+2%2Fb",
      "https://h/installer/v1/properties/p%202%2Fb/rooms",
    ]);
  });

  it.each([
    ["/x.apk", "https://h/x.apk"],
    ["x.apk", "https://h/x.apk"],
    // The downloader takes only a lower-case scheme; the rest stays as sent.
    ["HTTPS://cdn.test/X.apk", "https://cdn.test/X.apk"],
    ["Https://cdn.test/x.apk", "https://cdn.test/x.apk"],
    ["http://cdn.test/x.apk", "http://cdn.test/x.apk"],
  ])("release url %s", (url, expected) => {
    expect(absoluteReleaseUrl("https://h//", url)).toBe(expected);
  });

  it("makes the release url absolute in currentRelease", async () => {
    const server = createMockServer();
    const { client } = await login(server);
    const release = await client.currentRelease("p-1");
    expect(release.url).toBe("https://api.test/files/tarsel-1.5.0.apk");
    expect(server.log[0].query).toBe("channel=stable&property_id=p-1");
  });
});

describe("login", () => {
  it("sends once more without client after a 400", async () => {
    const server = createMockServer();
    server.state.rejectClientField = true;
    const { client } = signedIn(server);
    const answer = await client.login("tech@example.com", "hunter2-pass");
    expect(answer.access_token).toMatch(/^at-/);
    expect(server.log.map((r) => r.body)).toEqual([
      { email: "tech@example.com", password: "hunter2-pass", client: "installer" },
      { email: "tech@example.com", password: "hunter2-pass" },
    ]);
  });

  it("does not resend after a 401", async () => {
    const server = createMockServer();
    const { client } = signedIn(server);
    await expect(client.login("tech@example.com", "wrong")).rejects.toMatchObject({ status: 401 });
    expect(server.log).toHaveLength(1);
    expect(server.log[0].authorization).toBeNull();
  });
});

describe("authenticated calls", () => {
  it("refreshes once for two parallel 401s and resends each with its own key", async () => {
    const server = createMockServer();
    const { client, session } = await login(server);
    const token = session.current!.access_token!;
    server.expireAccess(token);
    // Still fresh on our side: the server refuses the token anyway.
    const body = {
      property_id: "p-1",
      room_id: "r-101",
      install_id: "i",
      device: { serial: "s", model: "m", android_version: "11", app_version: "1.5.0" },
      client: "tarsel-desktop 0.0.0",
    };
    const [a, b] = await Promise.all([client.provision(body, "key-a"), client.provision(body, "key-b")]);
    expect(a.device.id).toBeTruthy();
    expect(b.device.id).toBeTruthy();
    expect(server.requests("refresh")).toHaveLength(1);
    const sent = server.requests("provision");
    expect(sent.map((r) => r.idempotencyKey)).toEqual(["key-a", "key-b", "key-a", "key-b"]);
    expect(sent.slice(0, 2).every((r) => r.authorization === `Bearer ${token}`)).toBe(true);
    expect(sent.slice(2).every((r) => r.authorization === `Bearer ${session.current!.access_token}`)).toBe(true);
  });

  it("lets a call that starts during a held refresh wait for it", async () => {
    const server = createMockServer();
    const { client, session } = await login(server);
    server.unauthorizeOnce(session.current!.access_token!);
    server.fail("refresh", { hold: true });
    const first = client.rooms("p-1");
    await vi.waitFor(() => expect(server.held()).toEqual(["refresh"]));
    const oldToken = session.current!.access_token!;
    const second = client.apps("p-1");
    await new Promise((r) => setTimeout(r, 0));
    // The second call waits for the refresh instead of sending the old token.
    expect(server.requests("apps")).toHaveLength(0);
    server.releaseHeld("refresh");
    const [rooms, apps] = await Promise.all([first, second]);
    expect(rooms.rooms).toHaveLength(2);
    expect(apps.apps).toHaveLength(1);
    expect(server.requests("refresh")).toHaveLength(1);
    expect(server.requests("apps")[0].authorization).toBe(`Bearer ${session.current!.access_token}`);
    expect(session.current!.access_token).not.toBe(oldToken);
  });

  it("treats a second 401 as a plain error without a second refresh", async () => {
    const server = createMockServer();
    const { client } = await login(server);
    server.fail("me", { status: 401, code: "unauthorized" }, 2);
    await expect(client.me()).rejects.toMatchObject({ status: 401, code: "unauthorized" });
    expect(server.requests("refresh")).toHaveLength(1);
    expect(server.requests("me")).toHaveLength(2);
  });

  it("sends nothing after expiry", async () => {
    const server = createMockServer();
    const { client, session } = await login(server);
    await session.signOut();
    server.log.length = 0;
    await expect(client.me()).rejects.toMatchObject({
      status: 401,
      code: "SESSION_EXPIRED",
      message: "Session expired",
    });
    expect(server.log).toHaveLength(0);
  });

  it("leaves out the Authorization header for a missing token", async () => {
    const server = createMockServer();
    const hooks: SessionHooks = {
      token: () => null,
      ensureFresh: async () => "offline",
      refresh: async () => "offline",
    };
    const client = new InstallerApiClient(BASE, hooks, server.fetch);
    await expect(client.me()).rejects.toMatchObject({ status: 401 });
    expect(server.log[0].authorization).toBeNull();
  });

  it("passes SESSION_EXPIRED when the refresh after a 401 is refused", async () => {
    const server = createMockServer();
    const { client, session } = await login(server);
    server.fail("me", { status: 401 });
    server.revokeRefresh(session.current!.refresh_token!);
    await expect(client.me()).rejects.toMatchObject({ code: "SESSION_EXPIRED" });
  });

  it("keeps a new key per registration and reuses the queue key for an unchanged body", () => {
    let n = 0;
    const keys = new BodyKeyedIdempotency(() => `k${++n}`);
    const body = { property_id: "p", device_ids: ["d"], packages: ["a"], install_now: false };
    expect(keys.keyFor(body)).toBe("k1");
    expect(keys.keyFor({ ...body })).toBe("k1");
    expect(keys.keyFor({ ...body, install_now: true })).toBe("k2");
    expect(keys.keyFor(body)).toBe("k3");
  });

  it("maps APP_NOT_AVAILABLE and a 409 on provision to ApiErrors", async () => {
    const server = createMockServer();
    const { client } = await login(server);
    await expect(
      client.queueApps({ property_id: "p-1", device_ids: ["d"], packages: ["gone.app"], install_now: false }, "k"),
    ).rejects.toMatchObject({ code: "APP_NOT_AVAILABLE" });
    const body = {
      property_id: "p-1",
      room_id: "r-102",
      install_id: "i",
      device: { serial: "s", model: "m", android_version: "11", app_version: "1" },
      client: "tarsel-desktop 0.0.0",
    };
    await expect(client.provision(body, "k2")).rejects.toMatchObject({ status: 409, code: "room_not_contracted" });
  });

  it("gives no value for a 204 report", async () => {
    const server = createMockServer();
    const { client } = await login(server);
    await expect(
      client.report("dev 1", { provision_id: "p", steps: [{ step: "download", result: "ok" }], app_version: "1" }, "k"),
    ).resolves.toBeUndefined();
    expect(server.log[0].path).toBe("/installer/v1/devices/dev%201/provision-report");
  });
});

describe("time-outs", () => {
  it("aborts a hanging logout after 5 s", async () => {
    vi.useFakeTimers();
    const server = createMockServer();
    server.fail("logout", { hang: true });
    const transport = new AuthTransport(server.fetch);
    const result = transport.logout(BASE, "trt" + "a".repeat(43)).then(
      () => "resolved",
      (error) => (error as DOMException).name,
    );
    await vi.advanceTimersByTimeAsync(4_999);
    expect(server.requests("logout")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await result).toBe("TimeoutError");
  });

  it("finishes a sign-out against a hanging logout after 5 s, storage already cleared", async () => {
    vi.useFakeTimers();
    const server = createMockServer();
    const store = new FakeStore();
    const session = new SessionManager(store, new AuthTransport(server.fetch));
    await session.signIn(server.issue(), BASE);
    server.fail("logout", { hang: true });
    let done = false;
    const out = session.signOut().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(4_999);
    expect(done).toBe(false);
    expect(store.value).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    await out;
    expect(done).toBe(true);
  });

  it("gives up on a server that never answers, as out of reach", async () => {
    vi.useFakeTimers();
    const server = createMockServer();
    const hooks: SessionHooks = { token: () => "t", ensureFresh: async () => "ok", refresh: async () => "offline" };
    const client = new InstallerApiClient(BASE, hooks, server.fetch);
    server.fail("me", { hang: true });
    const result = client.me().catch((error) => error);
    await vi.advanceTimersByTimeAsync(60_000);
    const error = await result;
    expect(error).not.toBeInstanceOf(ApiError);
    expect((error as DOMException).name).toBe("TimeoutError");
  });
});
