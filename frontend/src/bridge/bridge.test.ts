import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fakes/shell";
import { createBackendBridge, type ReleaseRecord } from "./backend";
import type { CommandName, ProvisionJob } from "./types";
import { errorText, invoke, listen } from "./ipc";
import { rejectionString } from "./shell/core";
import { OperationTracker } from "./tracker";
import { createSessionStore } from "../session/store";
import { SessionManager } from "../session/manager";
import type { Invoke, Listen } from "./ipc";

/** A recording invoke/listen pair whose subscriptions the test controls. */
function recorder() {
  const log: string[] = [];
  const handlers = new Map<string, (p: unknown) => void>();
  let failListen = false;
  let reply: () => Promise<unknown> = async () => "done";
  const invoke: Invoke = (async (cmd: string, args?: Record<string, unknown>) => {
    log.push(`invoke ${cmd} ${JSON.stringify(args ?? null)}`);
    return reply();
  }) as Invoke;
  const listen = (async (event: string, handler: (p: unknown) => void) => {
    log.push(`listen ${event}`);
    if (failListen) throw "listen refused";
    handlers.set(event, handler);
    return () => {
      log.push(`unlisten ${event}`);
      handlers.delete(event);
    };
  }) as Listen;
  return {
    log,
    handlers,
    invoke,
    listen,
    failListen: () => (failListen = true),
    setReply: (fn: () => Promise<unknown>) => (reply = fn),
  };
}

const tick = (waitSecs: number) => ({ target: "10.0.0.9:5555", stage: "connecting" as const, waitSecs });
const job: ProvisionJob = {
  serial: "s",
  roomId: "r-1",
  roomNumber: "101",
  activationCode: null,
  installId: null,
  apkPath: "/c/a.apk",
  apkVersionCode: 1,
};
const release: ReleaseRecord = { version_code: 10500, url: "https://h/x.apk", sha256: "ab", size_bytes: 9 };

describe("wrapper argument objects", () => {
  const noop = () => undefined;
  it.each<[string, (b: ReturnType<typeof createBackendBridge>) => Promise<unknown>, string]>([
    ["platformInfo", (b) => b.platformInfo(), "platform_info null"],
    ["ensureAdb", (b) => b.ensureAdb(), "ensure_adb null"],
    ["list", (b) => b.list(), "device_list null"],
    ["connect defaults", (b) => b.connect("10.0.0.5"), 'device_connect {"ip":"10.0.0.5","port":5555,"waitSecs":null}'],
    [
      "connect full",
      (b) => b.connect("10.0.0.5", 5556, undefined, 20),
      'device_connect {"ip":"10.0.0.5","port":5556,"waitSecs":20}',
    ],
    ["pair", (b) => b.pair("10.0.0.5", 37145, "123456"), 'device_pair {"ip":"10.0.0.5","port":37145,"code":"123456"}'],
    [
      "findConnectPort",
      (b) => b.findConnectPort("10.0.0.5", "g1"),
      'device_find_connect_port {"ip":"10.0.0.5","guid":"g1"}',
    ],
    [
      "wirelessConnect",
      (b) => b.wirelessConnect("10.0.0.5", 41234),
      'device_wireless_connect {"ip":"10.0.0.5","port":41234,"waitSecs":null}',
    ],
    ["lanScan", (b) => b.lanScan(), "lan_scan null"],
    ["networkInfo", (b) => b.networkInfo(), "network_info null"],
    ["surveyScan empty", (b) => b.surveyScan([]), 'survey_scan {"ranges":null}'],
    ["surveyScan missing", (b) => b.surveyScan(), 'survey_scan {"ranges":null}'],
    ["surveyScan list", (b) => b.surveyScan(["10.0.0.0/24"]), 'survey_scan {"ranges":["10.0.0.0/24"]}'],
    ["props", (b) => b.props("s1"), 'device_props {"serial":"s1"}'],
    [
      "fetchApk without version_name",
      (b) => b.fetchApk(release),
      'apk_fetch {"url":"https://h/x.apk","sha256":"ab","size":9,"version":"10500"}',
    ],
    [
      "fetchApk with version_name",
      (b) => b.fetchApk({ ...release, version_name: "1.5.0" }),
      'apk_fetch {"url":"https://h/x.apk","sha256":"ab","size":9,"version":"1.5.0"}',
    ],
    [
      "provisionBatch",
      (b) => b.provisionBatch([job], 4, noop),
      `provision_batch {"jobs":[${JSON.stringify(job)}],"concurrency":4}`,
    ],
    ["openSettings", (b) => b.openSettings("s1"), 'device_open_settings {"serial":"s1"}'],
    ["retryDeviceOwner", (b) => b.retryDeviceOwner("s1", noop), 'device_owner_retry {"serial":"s1"}'],
    ["overview", (b) => b.overview("s1"), 'device_overview {"serial":"s1"}'],
    ["setLauncher", (b) => b.setLauncher("s1", true), 'launcher_set {"serial":"s1","on":true}'],
    [
      "installApp",
      (b) => b.installApp("s1", "/c/x.apk", release),
      'app_install {"serial":"s1","apkPath":"/c/x.apk","sha256":"ab","versionCode":10500}',
    ],
    ["uninstallApp", (b) => b.uninstallApp("s1"), 'app_uninstall {"serial":"s1"}'],
    ["remoteKey", (b) => b.remoteKey("s1", "home"), 'remote_key {"serial":"s1","key":"home"}'],
    ["remoteText", (b) => b.remoteText("s1", "abc"), 'remote_text {"serial":"s1","text":"abc"}'],
    ["control", (b) => b.control("s1", "reboot"), 'device_control {"serial":"s1","action":"reboot"}'],
    ["screenshot", (b) => b.screenshot("s1"), 'device_screenshot {"serial":"s1"}'],
    ["details", (b) => b.details("s1"), 'device_details {"serial":"s1"}'],
    [
      "batch",
      (b) => b.batch(["a", "b"], { type: "uninstall" }, 2, noop),
      'workspace_batch {"serials":["a","b"],"action":{"type":"uninstall"},"concurrency":2,"batchId":"<uuid>"}',
    ],
  ])("%s", async (_name, run, expected) => {
    const r = recorder();
    await run(createBackendBridge(r.invoke, r.listen, new OperationTracker()));
    const uuid = /"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"/g;
    expect(r.log.filter((l) => l.startsWith("invoke")).map((l) => l.replace(uuid, '"<uuid>"'))).toEqual([
      `invoke ${expected}`,
    ]);
  });
});

describe("event subscriptions", () => {
  it("subscribes before invoking, passes only its own target and unsubscribes on success and failure", async () => {
    for (const outcome of ["ok", "fail"] as const) {
      const r = recorder();
      const seen: unknown[] = [];
      r.setReply(async () => {
        r.handlers.get("device://connect-progress")!({ target: "10.0.0.5:5555", stage: "connecting" });
        r.handlers.get("device://connect-progress")!({ target: "10.0.0.6:5555", stage: "connecting" });
        if (outcome === "fail") throw "unauthorized";
        return "10.0.0.5:5555";
      });
      const bridge = createBackendBridge(r.invoke, r.listen, new OperationTracker());
      const result = bridge.connect("10.0.0.5", undefined, (p) => seen.push(p));
      if (outcome === "ok") await expect(result).resolves.toBe("10.0.0.5:5555");
      else await expect(result).rejects.toBe("unauthorized");
      expect(seen).toEqual([{ target: "10.0.0.5:5555", stage: "connecting" }]);
      expect(r.log.map((l) => l.split(" ")[0])).toEqual(["listen", "invoke", "unlisten"]);
    }
  });

  it("never invokes when the subscription fails", async () => {
    const r = recorder();
    r.failListen();
    const bridge = createBackendBridge(r.invoke, r.listen, new OperationTracker());
    await expect(
      bridge.provisionBatch(
        [],
        1,
        () => undefined,
        () => undefined,
      ),
    ).rejects.toBe("listen refused");
    expect(r.log.some((l) => l.startsWith("invoke"))).toBe(false);
  });

  it("filters device-owner retry events by serial and passes batch outcomes", async () => {
    const r = recorder();
    const steps: unknown[] = [];
    const outcomes: unknown[] = [];
    r.setReply(async () => {
      r.handlers.get("provision://step")?.({ serial: "s1", step: { id: "device_owner" } });
      r.handlers.get("provision://step")?.({ serial: "s2", step: { id: "device_owner" } });
      const batchId = JSON.parse(r.log.at(-1)!.replace(/^invoke \S+ /, "")).batchId;
      r.handlers.get("workspace://action")?.({ outcome: { serial: "s1", status: "ok" }, batchId });
      return [];
    });
    const bridge = createBackendBridge(r.invoke, r.listen, new OperationTracker());
    await bridge.retryDeviceOwner("s1", (p) => steps.push(p));
    expect(steps).toEqual([{ serial: "s1", step: { id: "device_owner" } }]);
    expect(r.log.filter((l) => l.startsWith("listen"))).toEqual(["listen provision://step"]);
    await bridge.batch(["s1"], { type: "launcher_on" }, 1, (o) => outcomes.push(o));
    expect(outcomes).toEqual([{ serial: "s1", status: "ok" }]);
  });

  it("subscribes to nothing without a progress callback", async () => {
    const r = recorder();
    await createBackendBridge(r.invoke, r.listen, new OperationTracker()).wirelessConnect("10.0.0.5", 4000);
    expect(r.log.some((l) => l.startsWith("listen"))).toBe(false);
  });
});

describe("OperationTracker", () => {
  it("counts overlapping operations and returns to idle after a failure", async () => {
    const tracker = new OperationTracker();
    const changes: boolean[] = [];
    tracker.subscribe(() => changes.push(tracker.running));
    let finishA!: () => void;
    const a = tracker.track(() => new Promise<void>((res) => (finishA = res)));
    const b = tracker.track(async () => {
      throw "offline";
    });
    await expect(b).rejects.toBe("offline");
    expect(tracker.running).toBe(true);
    finishA();
    await a;
    expect(tracker.running).toBe(false);
    expect(changes).toEqual([true, true, true, false]);
  });
});

describe("the shell modules", () => {
  let backend: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    backend = installFakeShell();
  });

  it("parses replies and rejects with the plain error string", async () => {
    expect(await invoke("app_version")).toEqual({ versionName: "0.1.8", versionCode: 108 });
    // Names the tables do not know, as a page could still send them.
    const failure = await invoke("no_such_command" as CommandName).catch((e) => e);
    expect(failure).toBe("Command no_such_command not allowed by ACL");
    // Every character of the text arrives, a NUL included.
    expect(await invoke("platform_info\u0000x" as CommandName).catch((e) => e)).toBe(
      "Command platform_info\u0000x not allowed by ACL",
    );
  });

  it.each([
    ["a JSON string", new Error(JSON.stringify("device S1\u0000-other not found")), "device S1\u0000-other not found"],
    ["the engine's own plain text", new Error("TypeError: x is not a function"), "TypeError: x is not a function"],
    ["a quote that is no JSON", new Error('"unterminated'), '"unterminated'],
    ["JSON that is no string", new Error('"a" + 1'), '"a" + 1'],
    ["a thrown string", "offline", "offline"],
  ])("reads the error text of %s", (_n, value, text) => {
    expect(rejectionString(value)).toBe(text);
  });

  it("delivers events emitted before the reply and stops after unlisten", async () => {
    const seen: unknown[] = [];
    backend.script("lan_scan", async (_args, ctx) => {
      await ctx.emit("device://connect-progress", tick(1));
      return ["10.0.0.9"];
    });
    const unlisten = await listen("device://connect-progress", (p) => seen.push(p));
    expect(window.__tarselEvents).toBeDefined();
    expect(await invoke("lan_scan")).toEqual(["10.0.0.9"]);
    expect(seen).toEqual([tick(1)]);
    unlisten();
    await vi.waitFor(() => expect(backend.subscriptions.size).toBe(0));
    await backend.emit("device://connect-progress", tick(2));
    expect(seen).toHaveLength(1);
  });

  it.each([
    ["text", "too_large", "too_large"],
    ["error", new Error("adb not ready"), "adb not ready"],
    ["other", { code: 1 }, ""],
  ])("reads a %s rejection", (_n, value, text) => {
    expect(errorText(value)).toBe(text);
  });

  it("round-trips the session record through secure_set and secure_get", async () => {
    const store = createSessionStore();
    const transport = { refresh: vi.fn(), logout: vi.fn(async () => undefined) };
    const first = new SessionManager(
      store,
      transport as unknown as ConstructorParameters<typeof SessionManager>[1],
      () => 1_000,
    );
    await first.signIn(
      { access_token: "at", expires_in: 3600, refresh_token: "trt" + "z".repeat(43), refresh_expires_in: 100 },
      "https://api.test",
    );
    expect(backend.calls.filter((c) => c.cmd === "secure_set")).toHaveLength(1);
    const second = new SessionManager(
      store,
      transport as unknown as ConstructorParameters<typeof SessionManager>[1],
      () => 2_000,
    );
    expect(await second.restore()).toBe("ok");
    expect(second.current).toEqual(first.current);
  });
});
