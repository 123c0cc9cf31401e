import { randomUUID } from "node:crypto";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { dictionaries } from "../src/i18n/texts";
import { ARTIFACTS, openApp, startBed, violations, type Bed, type Session } from "./harness";

const id = dictionaries.id;
const en = dictionaries.en;
let bed: Bed;
let open: Session[] = [];

beforeAll(async () => {
  bed = await startBed();
});
afterAll(async () => {
  await bed?.close();
});
afterEach(async () => {
  for (const s of open) {
    // Every page must run clean under the shell's policy.
    expect(s.problems).toEqual([]);
    expect(await violations(s.page)).toEqual([]);
    await s.context.close();
  }
  open = [];
  bed.mock.clearFaults();
  bed.mock.log.length = 0;
  bed.mock.state.rejectClientField = false;
});

async function app(viewport?: { width: number; height: number }) {
  const s = await openApp(bed, viewport);
  open.push(s);
  s.backend.state.platform = { ...s.backend.state.platform, usb: true };
  s.backend.addTv({ serial: "192.168.1.7:5555", transport: "tcp", state: "device", model: "BRAVIA 4K <img src=x>" });
  return s;
}

function storeSession(s: Session, fresh = true) {
  const tokens = bed.mock.issue();
  s.backend.state.keychain = JSON.stringify({
    v: 1,
    server: bed.mockUrl,
    access_token: tokens.access_token,
    access_expires_at: fresh ? Date.now() + 3_600_000 : 0,
    refresh_token: tokens.refresh_token,
    refresh_expires_at: Date.now() + 43_200_000,
  });
  return tokens;
}

const consoleHeading = (s: Session, t = id) =>
  s.page.getByRole("heading", { name: new RegExp(`^${t.ws.tv.connected}`) });

describe("start and sign-in", () => {
  it("signs in through the form, resending without client after a 400", async () => {
    const s = await app();
    bed.mock.state.rejectClientField = true;
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("heading", { name: id.steps.login }).waitFor();
    await s.page.getByLabel(id.login.email).fill("tech@example.com");
    await s.page.getByLabel(id.login.password).fill("hunter2-pass");
    await s.page.getByText(id.login.server, { exact: true }).click();
    await s.page.getByRole("textbox", { name: id.login.server }).fill(bed.mockUrl + "/");
    await s.page.getByRole("button", { name: id.login.submit }).click();
    await consoleHeading(s).waitFor();
    expect(bed.mock.requests("login").map((r) => Object.keys(r.body))).toEqual([
      ["email", "password", "client"],
      ["email", "password"],
    ]);
    const record = JSON.parse(s.backend.state.keychain!);
    expect(Object.keys(record)).toEqual([
      "v",
      "server",
      "access_token",
      "access_expires_at",
      "refresh_token",
      "refresh_expires_at",
    ]);
    expect(record.server).toBe(bed.mockUrl + "/");
    // Tokens live only in memory and in the keychain; nothing is logged.
    // Local storage holds the history and the account's fingerprint, never the address or a token.
    const stored = await s.page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
    expect(Object.keys(stored).filter((key) => key !== "tarsel.history.v1")).toEqual(["tarsel.account.v1"]);
    expect(JSON.parse(stored["tarsel.account.v1"])).toEqual({
      server: bed.mockUrl,
      account: expect.stringMatching(/^[0-9a-f]{64}$/),
    });
    for (const secret of ["tech@example.com", "hunter2-pass", record.access_token, record.refresh_token]) {
      expect(JSON.stringify(stored)).not.toContain(secret);
    }
    expect(s.consoleLines.filter((line) => !line.includes("Failed to load resource"))).toEqual([]);
    // A TV's name is text, never markup.
    await s.page.getByText("BRAVIA 4K <img src=x>").waitFor();
    expect(await s.page.locator("main img").count()).toBe(0);
  });

  it("restores a stored session at start, refreshing a stale token", async () => {
    const s = await app();
    const tokens = storeSession(s, false);
    await s.page.goto(bed.pageUrl);
    await consoleHeading(s).waitFor();
    expect(bed.mock.requests("refresh").map((r) => r.body)).toEqual([{ refresh_token: tokens.refresh_token }]);
    expect(JSON.parse(s.backend.state.keychain!).refresh_token).not.toBe(tokens.refresh_token);
    // A restart restores the rotated session without another refresh.
    await s.page.reload();
    await consoleHeading(s).waitFor();
    expect(bed.mock.requests("refresh")).toHaveLength(1);
  });

  it("shows the sign-in form with the expired notice when the stored sign-in is refused", async () => {
    const s = await app();
    const tokens = storeSession(s, false);
    bed.mock.revokeRefresh(tokens.refresh_token);
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("heading", { name: id.steps.login }).waitFor();
    await s.page.getByText(id.session.expired).waitFor();
    expect(s.backend.state.keychain).toBeNull();
  });

  it("shows the offline card when the server drops the connection, and signs out from it", async () => {
    const s = await app();
    storeSession(s, false);
    // The browser may retry a request on a dropped connection once.
    bed.mock.fail("refresh", { drop: true }, 3);
    bed.mock.fail("logout", { drop: true }, 3);
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("heading", { name: id.session.offlineTitle }).waitFor();
    await s.page.getByRole("button", { name: id.common.logout }).click();
    await s.page.getByRole("heading", { name: id.steps.login }).waitFor();
    expect(s.backend.state.keychain).toBeNull();
  });

  it("shows the storage banner when secure storage is not persistent", async () => {
    const s = await app();
    s.backend.state.persistent = false;
    await s.page.goto(bed.pageUrl);
    await s.page.getByText(id.session.notPersistent).waitFor();
    await s.page.getByRole("button", { name: id.session.dismiss }).click();
    expect(await s.page.getByText(id.session.notPersistent).count()).toBe(0);
  });
});

describe("answers of the wrong shape", () => {
  it.each([
    ["properties as text", { status: 200, body: { properties: "abc" } }],
    [
      "a property whose name is null",
      { status: 200, body: { properties: [{ id: "p-1", name: null, property_type: "hotel" }] } },
    ],
    ["a 204", { status: 204 }],
  ] as const)(
    "a restored sign-in whose /me is %s: no blank window, at this start and the next, and a way out",
    async (_name, fault) => {
      const s = await app();
      storeSession(s);
      bed.mock.fail("me", fault, 2);
      await s.page.goto(bed.pageUrl);
      await s.page.getByRole("heading", { name: id.session.unexpectedTitle }).waitFor();
      await s.page.reload();
      await s.page.getByRole("heading", { name: id.session.unexpectedTitle }).waitFor();
      await s.page.getByText(id.session.unexpectedBody).waitFor();
      // English too, and the sign-out of the header is the way out.
      await s.page.getByRole("button", { name: id.common.language }).click();
      await s.page.getByRole("heading", { name: en.session.unexpectedTitle }).waitFor();
      await s.page.getByRole("button", { name: en.common.logout }).click();
      await s.page.getByRole("heading", { name: en.steps.login }).waitFor();
      expect(s.backend.state.keychain).toBeNull();
    },
  );

  it("a 204 /me at sign-in is a failed sign-in with its own words, nothing kept", async () => {
    const s = await app();
    bed.mock.fail("me", { status: 204 });
    await s.page.goto(bed.pageUrl);
    await s.page.getByLabel(id.login.email).fill("tech@example.com");
    await s.page.getByLabel(id.login.password).fill("hunter2-pass");
    await s.page.getByText(id.login.server, { exact: true }).click();
    await s.page.getByRole("textbox", { name: id.login.server }).fill(bed.mockUrl);
    await s.page.getByRole("button", { name: id.login.submit }).click();
    await s.page.getByRole("alert").filter({ hasText: id.login.unexpected }).waitFor();
    expect(s.backend.state.keychain).toBeNull();
    // The form stays usable: the next try signs in.
    await s.page.getByRole("button", { name: id.login.submit }).click();
    await consoleHeading(s).waitFor();
  });
});

describe("authenticated calls", () => {
  it("refreshes once when two calls meet a 401 at once, and resends each with its own key", async () => {
    const s = await app();
    const tokens = storeSession(s);
    await s.page.goto(bed.pageUrl);
    await consoleHeading(s).waitFor();
    bed.mock.log.length = 0;
    // The server no longer takes the token the page still holds for fresh.
    bed.mock.expireAccess(tokens.access_token);
    bed.mock.fail("refresh", { hold: true });
    const keys = [randomUUID(), randomUUID()];
    const results = s.page.evaluate(async ([provisionKey, queueKey]) => {
      type Client = {
        provision(body: unknown, key: string): Promise<{ device: { id: string } }>;
        queueApps(body: unknown, key: string): Promise<{ devices: unknown[] }>;
      };
      const { session, makeClient } = (
        window as unknown as { __tarselE2E: { session: { server: string }; makeClient(base: string): Client } }
      ).__tarselE2E;
      const client = makeClient(session.server);
      const device = { serial: "192.168.1.7:5555", model: "BRAVIA", android_version: "11", app_version: "1.5.0" };
      const [provisioned, queued] = await Promise.all([
        client.provision(
          {
            property_id: "p-1",
            room_id: "r-101",
            install_id: crypto.randomUUID(),
            device,
            client: "tarsel-desktop 0.0.0",
          },
          provisionKey,
        ),
        client.queueApps(
          { property_id: "p-1", device_ids: ["dev-1"], packages: ["com.example.tv"], install_now: true },
          queueKey,
        ),
      ]);
      return [provisioned.device.id, queued.devices.length] as const;
    }, keys);
    await expect.poll(() => bed.mock.held()).toEqual(["refresh"]);
    await expect
      .poll(() => (["provision", "queueApps"] as const).map((route) => bed.mock.requests(route).length))
      .toEqual([1, 1]);
    bed.mock.releaseHeld("refresh");
    const [deviceId, queuedCount] = await results;
    expect(deviceId).toBeTruthy();
    expect(queuedCount).toBe(1);
    expect(bed.mock.requests("refresh").map((r) => r.body)).toEqual([{ refresh_token: tokens.refresh_token }]);
    const renewed = JSON.parse(s.backend.state.keychain!).access_token;
    expect(renewed).not.toBe(tokens.access_token);
    for (const [route, key] of [
      ["provision", keys[0]],
      ["queueApps", keys[1]],
    ] as const) {
      expect(bed.mock.requests(route).map((r) => [r.authorization, r.idempotencyKey])).toEqual([
        [`Bearer ${tokens.access_token}`, key],
        [`Bearer ${renewed}`, key],
      ]);
    }
  });
});

describe("expiry", () => {
  it("signs out on expiry only once the tracked operation has ended", async () => {
    const s = await app();
    await s.page.clock.install({ time: Date.now() });
    const tokens = storeSession(s);
    let release!: () => void;
    const held = new Promise<void>((ok) => (release = ok));
    s.backend.script("workspace_batch", async (args) => {
      await held;
      return args.serials.map((serial: string) => ({ serial, status: "ok" }));
    });
    await s.page.goto(bed.pageUrl);
    await consoleHeading(s).waitFor();
    await s.page.getByRole("navigation", { name: id.ws.back }).getByRole("button", { name: id.ws.nav.install }).click();
    await s.page.getByRole("button", { name: id.ws.multi }).click();
    await s.page.getByRole("button", { name: id.ws.batch.launcherOn }).click();
    await expect.poll(() => s.backend.calls.some((c) => c.cmd === "workspace_batch")).toBe(true);
    // An hour later the access token is stale and the server refuses the refresh.
    bed.mock.revokeRefresh(tokens.refresh_token);
    await s.page.clock.fastForward(3_600_000);
    await s.page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    await expect.poll(() => bed.mock.requests("refresh").length).toBe(1);
    await expect.poll(() => s.backend.state.keychain).toBeNull();
    // The frame waits for the running operation.
    expect(await s.page.getByRole("navigation", { name: id.ws.back }).count()).toBe(1);
    release();
    await s.page.getByRole("heading", { name: id.steps.login }).waitFor();
    await s.page.getByText(id.session.expired).waitFor();
    // The batch's outcome was recorded, and the history outlives the sign-in.
    const history = await s.page.evaluate(() => JSON.parse(localStorage.getItem("tarsel.history.v1") ?? "[]"));
    expect(history.map((e: { serial: string; action: string }) => [e.serial, e.action])).toEqual([
      ["192.168.1.7:5555", "launcher_on"],
    ]);
  });
});

describe("language", () => {
  it("re-renders the messages already shown: the sign-in error, the connect error box and an action's result", async () => {
    const s = await app();
    await s.page.goto(bed.pageUrl);
    const lang = () => s.page.getByRole("button", { name: /^(Bahasa|Language)$/ });
    await s.page.getByLabel(id.login.email).fill("tech@example.com");
    await s.page.getByLabel(id.login.password).fill("wrong-pass");
    await s.page.getByText(id.login.server, { exact: true }).click();
    await s.page.getByRole("textbox", { name: id.login.server }).fill(bed.mockUrl);
    await s.page.getByRole("button", { name: id.login.submit }).click();
    await s.page.getByRole("alert").filter({ hasText: id.login.failed }).waitFor();
    await lang().click();
    await s.page.getByRole("alert").filter({ hasText: en.login.failed }).waitFor();
    await s.page.getByLabel(en.login.password).fill("hunter2-pass");
    await s.page.getByRole("button", { name: en.login.submit }).click();
    await consoleHeading(s, en).waitFor();
    s.backend.script("device_connect", () => {
      throw "unauthorized";
    });
    await s.page.getByRole("textbox", { name: en.connect.ip }).fill("192.168.1.40");
    await s.page.getByRole("button", { name: en.connect.connect, exact: true }).click();
    await s.page.getByRole("alert").filter({ hasText: en.pairing.errors.unauthorized }).waitFor();
    await lang().click();
    await s.page.getByRole("alert").filter({ hasText: id.pairing.errors.unauthorized }).waitFor();
    // A result line of the remote: the TV refuses a key.
    s.backend.script("remote_key", (args) => ({ serial: args.serial, status: "fail", code: "offline" }));
    await s.page.getByRole("navigation", { name: id.ws.back }).getByRole("button", { name: id.ws.nav.remote }).click();
    await s.page.getByRole("button", { name: id.ws.remote.keys.home }).click();
    await s.page.getByRole("alert").filter({ hasText: id.ws.codes.offline }).waitFor();
    await lang().click();
    await s.page.getByRole("alert").filter({ hasText: en.ws.codes.offline }).waitFor();
  });

  it("switches to English and is Indonesian again after a restart", async () => {
    const s = await app();
    storeSession(s);
    await s.page.goto(bed.pageUrl);
    await consoleHeading(s).waitFor();
    await s.page.getByRole("button", { name: id.common.language }).click();
    await consoleHeading(s, en).waitFor();
    expect(await s.page.getByRole("button", { name: en.common.language }).textContent()).toBe("EN");
    expect(await s.page.evaluate(() => document.documentElement.lang)).toBe("id");
    await s.page.reload();
    await consoleHeading(s).waitFor();
    expect(await s.page.getByRole("button", { name: id.common.language }).textContent()).toBe("ID");
  });
});

describe("diagnostics", () => {
  it("copies a scrubbed diagnostics text to the clipboard", async () => {
    const s = await app();
    const tokens = storeSession(s);
    s.backend.script("launcher_set", (args) => ({
      serial: args.serial,
      status: "fail",
      code: "unknown",
      detail: `am start --es iptv.activation_code K7M2QX password=hunter2 ${tokens.refresh_token}`,
    }));
    s.backend.state.apps["192.168.1.7:5555"] = {
      installed: { versionName: "1.5.0", versionCode: 10500 },
      isOurs: false,
      recorded: null,
      deviceOwner: false,
    };
    await s.page.goto(bed.pageUrl);
    await consoleHeading(s).waitFor();
    const nav = s.page.getByRole("navigation", { name: id.ws.back });
    await nav.getByRole("button", { name: id.ws.nav.install }).click();
    await s.page.getByRole("switch", { name: id.ws.launcherTitle }).click();
    await s.page.getByText(id.ws.codes.unknown).waitFor();
    await nav.getByRole("button", { name: id.ws.nav.tv }).click();
    await s.page.getByText(id.diag.more).click();
    await s.page.getByRole("button", { name: id.diag.copy }).click();
    await s.page.getByText(id.diag.copied).waitFor();
    const text: string = await s.page.evaluate(() => navigator.clipboard.readText());
    expect(text.split("\n").slice(0, 6)).toEqual([
      "Tarsel Installer diagnostics",
      expect.stringMatching(/^time: \d{4}-\d\d-\d\dT/),
      "installer: 0.1.8 (desktop)",
      expect.stringMatching(/^phone\/pc: /),
      "context: workspace",
      "tvs: 1",
    ]);
    expect(text).toMatch(
      /launcher_on: unknown: am start --es iptv.activation_code <redacted> password=<redacted> <redacted>/,
    );
    for (const secret of ["hunter2", "K7M2QX", tokens.refresh_token, tokens.access_token])
      expect(text).not.toContain(secret);
  });
});

describe("layout", () => {
  it.each([
    [360, 600],
    [1100, 760],
  ])("renders without overflow at %ix%i in both languages", async (width, height) => {
    for (const signedIn of [false, true]) {
      const s = await app({ width, height });
      if (signedIn) storeSession(s);
      s.backend.state.persistent = false;
      await s.page.goto(bed.pageUrl);
      await (signedIn ? consoleHeading(s) : s.page.getByRole("heading", { name: id.steps.login })).waitFor();
      for (const lang of ["id", "en"] as const) {
        if (lang === "en") await s.page.getByRole("button", { name: id.common.language }).click();
        await s.page.getByText(dictionaries[lang].session.notPersistent).waitFor();
        const fonts = await s.page.evaluate(async () => {
          await document.fonts.ready;
          return document.fonts.check('15px "Plus Jakarta Sans"');
        });
        expect(fonts).toBe(true);
        const overflow = await s.page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        expect(overflow).toBeLessThanOrEqual(0);
        const view = signedIn ? "console" : "signin";
        await s.page.screenshot({ path: join(ARTIFACTS, `${view}-${lang}-${width}x${height}.png`), fullPage: true });
      }
    }
  });

  it("stays in the light theme under a dark system appearance", async () => {
    const s = await app();
    await s.page.emulateMedia({ colorScheme: "dark" });
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("heading", { name: id.steps.login }).waitFor();
    const colours = await s.page.evaluate(() => {
      const style = getComputedStyle(document.body);
      return [
        style.backgroundColor,
        style.color,
        getComputedStyle(document.documentElement).colorScheme,
        document.documentElement.getAttribute("data-theme"),
      ];
    });
    expect(colours).toEqual(["rgb(255, 255, 255)", "rgb(0, 0, 0)", "light", null]);
  });
});
