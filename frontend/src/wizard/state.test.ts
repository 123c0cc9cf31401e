import { describe, expect, it } from "vitest";
import type { Room } from "../api/client";
import type { DeviceEntry, ReleaseRecord, StepRecord } from "../bridge/types";
import {
  canGoBack,
  canGoNext,
  freshRun,
  initialWizardState,
  STEP_IDS,
  wizardReducer,
  type DeviceRun,
  type StepId,
  type WizardAction,
  type WizardState,
} from "./state";

const me = {
  properties: [
    { id: "p-1", name: "Hotel Melati", property_type: "hotel" },
    { id: "p-2", name: "RS Harapan", property_type: "hospital" },
  ],
};
const [melati, harapan] = me.properties;
const rooms: Room[] = [
  { id: "r-1", number: "101", installable: true, devices: [] },
  { id: "r-2", number: "102", installable: true, devices: [] },
  { id: "r-3", number: "103", installable: false, devices: [] },
];
const tv = (serial: string, state: DeviceEntry["state"] = "device"): DeviceEntry => ({
  serial,
  transport: "tcp",
  state,
});
const release = (sha: string): ReleaseRecord => ({
  version_code: 1,
  url: "https://h/a.apk",
  sha256: sha.repeat(64),
  size_bytes: 1,
});
const ok = (id: string): StepRecord => ({ id, status: "ok", duration_ms: 1 });
const run = (changes: Partial<DeviceRun> = {}): DeviceRun => ({ ...freshRun(), ...changes });

const base: WizardState = {
  ...initialWizardState,
  step: "rooms",
  me,
  property: melati,
  rooms,
  devices: [tv("a"), tv("b")],
  release: release("a"),
  apkPath: "/c/a.apk",
  assignments: { a: "r-1" },
};
const at = (step: StepId, changes: Partial<WizardState> = {}): WizardState => ({ ...base, step, ...changes });
const apply = (state: WizardState, ...actions: WizardAction[]) => actions.reduce(wizardReducer, state);

describe("devices", () => {
  it.each<[string, WizardState, WizardAction, Partial<WizardState>]>([
    [
      "adding a listed serial moves it to the end",
      at("connect"),
      { type: "addDevice", device: { ...tv("a"), model: "X" } },
      { devices: [tv("b"), { ...tv("a"), model: "X" }] },
    ],
    [
      "removing drops the assignment but keeps the run",
      at("connect", { runs: { a: run() } }),
      { type: "removeDevice", serial: "a" },
      { devices: [tv("b")], assignments: {}, runs: { a: run() } },
    ],
    [
      "survey picks replace listed entries and go to connect",
      at("survey"),
      { type: "pickFromSurvey", devices: [{ ...tv("a"), model: "New" }, tv("c")] },
      { devices: [tv("b"), { ...tv("a"), model: "New" }, tv("c")], step: "connect" },
    ],
    [
      "preselect adds only new connected TVs",
      at("connect"),
      { type: "preselectDevices", devices: [{ ...tv("a"), model: "Changed" }, tv("c", "unauthorized"), tv("d")] },
      { devices: [tv("a"), tv("b"), tv("d")] },
    ],
  ])("%s", (_name, state, action, expected) => {
    expect(wizardReducer(state, action)).toEqual({ ...state, ...expected });
  });

  it.each<[string, WizardState, WizardAction]>([
    ["addDevice while installing", at("install", { installing: true }), { type: "addDevice", device: tv("late") }],
    ["addDevice after the rooms step", at("install"), { type: "addDevice", device: tv("late") }],
    ["addDevice at the report", at("report"), { type: "addDevice", device: tv("late") }],
    ["preselect after the rooms step", at("apps"), { type: "preselectDevices", devices: [tv("c")] }],
    ["preselect while installing", at("rooms", { installing: true }), { type: "preselectDevices", devices: [tv("c")] }],
    ["preselect with nothing new", at("connect"), { type: "preselectDevices", devices: [tv("a")] }],
    [
      "addDevice back at connect after a run",
      at("connect", { runs: { a: run({ done: true }) } }),
      { type: "addDevice", device: tv("late") },
    ],
    [
      "preselect back at connect after a run",
      at("connect", { runs: { a: run({ done: true }) } }),
      { type: "preselectDevices", devices: [tv("late")] },
    ],
    [
      "survey picks after a run",
      at("survey", { runs: { a: run({ done: true }) } }),
      { type: "pickFromSurvey", devices: [tv("late")] },
    ],
  ])("ignores %s", (_name, state, action) => {
    expect(wizardReducer(state, action)).toBe(state);
  });

  it("counts only connected TVs for Next from connect and rooms", () => {
    const unauthorizedOnly = at("connect", { devices: [tv("u", "unauthorized")], assignments: {} });
    expect(canGoNext(unauthorizedOnly)).toBe(false);
    expect(canGoNext({ ...unauthorizedOnly, step: "rooms" })).toBe(false);
    expect(canGoNext(at("rooms", { devices: [tv("a"), tv("u", "unauthorized")] }))).toBe(true);
  });
});

describe("rooms", () => {
  it.each<[string, WizardAction, Record<string, string>]>([
    ["assigns a free room", { type: "assignRoom", serial: "b", roomId: "r-2" }, { a: "r-1", b: "r-2" }],
    ["moves a room held by another TV", { type: "assignRoom", serial: "b", roomId: "r-1" }, { b: "r-1" }],
    ["ignores a room that is not installable", { type: "assignRoom", serial: "b", roomId: "r-3" }, { a: "r-1" }],
    ["ignores an unknown room", { type: "assignRoom", serial: "b", roomId: "r-404" }, { a: "r-1" }],
    ["drops the assignment on the empty choice", { type: "assignRoom", serial: "a", roomId: null }, {}],
  ])("%s", (_name, action, assignments) => {
    expect(wizardReducer(base, action).assignments).toEqual(assignments);
  });

  it("allows Next only when every connected TV has a room", () => {
    expect(canGoNext(base)).toBe(false);
    expect(canGoNext(apply(base, { type: "assignRoom", serial: "b", roomId: "r-2" }))).toBe(true);
  });
});

describe("property, release and APK", () => {
  it("keeps assignments, release, APK and apps on the same property", () => {
    const state = at("hotel", { apps: [], selectedApps: ["x"] });
    const renamed = { ...melati, name: "Melati (renamed)" };
    expect(wizardReducer(state, { type: "selectProperty", property: renamed, rooms: [rooms[0]] })).toEqual({
      ...state,
      property: renamed,
      rooms: [rooms[0]],
    });
  });

  it("clears them for another property and keeps the TVs", () => {
    const next = wizardReducer(at("hotel", { apps: [], selectedApps: ["x"] }), {
      type: "selectProperty",
      property: harapan,
      rooms: [],
    });
    expect(next).toMatchObject({
      property: harapan,
      rooms: [],
      assignments: {},
      apps: null,
      selectedApps: [],
      release: null,
      apkPath: null,
      devices: base.devices,
    });
  });

  it("refuses another property once TVs were registered, but reloads the same one", () => {
    const state = at("hotel", { runs: { a: run({ done: true }) } });
    expect(wizardReducer(state, { type: "selectProperty", property: harapan, rooms: [] })).toBe(state);
    expect(wizardReducer(state, { type: "selectProperty", property: melati, rooms: [] }).rooms).toEqual([]);
  });

  it.each([
    ["a", "/c/a.apk"],
    ["b", null],
  ])("a release with digest %s keeps APK %s", (sha, apkPath) => {
    expect(wizardReducer(base, { type: "selectRelease", release: release(sha) }).apkPath).toBe(apkPath);
  });

  it("sets the APK path", () => {
    expect(wizardReducer({ ...base, apkPath: null }, { type: "apkReady", path: "/c/b.apk" }).apkPath).toBe("/c/b.apk");
  });
});

describe("runs", () => {
  const started = apply(at("install"), { type: "installStarted", serials: ["a", "b"] });

  it("starts a fresh run per TV with its room, and resets the app queue", () => {
    const state = apply(at("install", { appsQueue: { status: "done", error: null, byDevice: { d: ["x"] } } }), {
      type: "installStarted",
      serials: ["a", "b"],
    });
    expect(Object.keys(state.runs)).toEqual(["a", "b"]);
    expect(state.runs.a).toEqual(run({ roomId: "r-1", roomNumber: "101" }));
    expect(state.runs.b).toEqual(run());
    expect(state).toMatchObject({ installing: true, appsQueue: { status: "idle", error: null, byDevice: {} } });
  });

  it("replaces a step record with the same id and keeps arrival order", () => {
    const state = apply(
      started,
      { type: "stepResult", serial: "a", step: ok("props") },
      { type: "stepResult", serial: "a", step: ok("install") },
      {
        type: "stepResult",
        serial: "a",
        step: { id: "props", status: "fail", duration_ms: 2 },
      },
    );
    expect(state.runs.a.steps.map((s) => `${s.id}:${s.status}`)).toEqual(["install:ok", "props:fail"]);
  });

  it("refuses Next until every run is done and the install has finished", () => {
    const one = apply(started, {
      type: "deviceDone",
      serial: "a",
      ok: true,
      props: null,
      deviceId: "d-1",
      pairingCode: "K7M2QX",
    });
    expect(one.runs.a).toMatchObject({
      done: true,
      ok: true,
      deviceId: "d-1",
      pairingCode: "K7M2QX",
      provisionId: null,
    });
    expect(canGoNext(one)).toBe(false);
    const both = apply(one, {
      type: "deviceDone",
      serial: "b",
      ok: false,
      props: null,
      deviceId: null,
      pairingCode: null,
    });
    expect(canGoNext(both)).toBe(false);
    expect(canGoNext(apply(both, { type: "installFinished" }))).toBe(true);
  });

  it("takes a retry only on a finished run, replacing the re-run steps", () => {
    const failed = { id: "device_owner", status: "fail", code: "accounts_present", duration_ms: 5 } as const;
    const done = at("install", {
      runs: {
        a: run({
          done: true,
          steps: [ok("props"), failed, { id: "launch", status: "skipped", duration_ms: 0 }, ok("register")],
        }),
      },
    });
    const retried = apply(done, { type: "retryResult", serial: "a", steps: [ok("device_owner"), ok("launch")] });
    expect(retried.runs.a.steps.map((s) => s.id)).toEqual(["props", "register", "device_owner", "launch"]);
    expect(retried.runs.a.ok).toBe(true);
    const unfinished = at("install", { runs: { a: run() } });
    expect(wizardReducer(unfinished, { type: "retryResult", serial: "a", steps: [ok("device_owner")] })).toBe(
      unfinished,
    );
  });

  it("keeps whether the report reached the server", () => {
    expect(apply(started, { type: "reportResult", serial: "a", sent: false }).runs.a.reportSent).toBe(false);
    expect(apply(at("install"), { type: "reportResult", serial: "a", sent: true }).runs).toEqual({});
  });
});

describe("apps queue", () => {
  const apps = [
    { package: "x", name: "X", version_code: 1, size_bytes: 1, targeted: false },
    { package: "y", name: "Y", version_code: 1, size_bytes: 1, targeted: false },
  ];
  const loaded = apply(at("apps"), { type: "appsLoaded", apps });

  it("selects every app on load, then toggles and selects all", () => {
    expect(loaded.selectedApps).toEqual(["x", "y"]);
    expect(apply(loaded, { type: "toggleApp", pkg: "x" }).selectedApps).toEqual(["y"]);
    expect(apply(loaded, { type: "toggleApp", pkg: "x" }, { type: "toggleApp", pkg: "x" }).selectedApps).toEqual([
      "y",
      "x",
    ]);
    expect(apply(loaded, { type: "selectAllApps", on: false }).selectedApps).toEqual([]);
    expect(apply(at("apps"), { type: "selectAllApps", on: true }).selectedApps).toEqual([]);
  });

  it.each(["sending", "done"] as const)("freezes the choices while %s", (status) => {
    const state = { ...loaded, appsQueue: { status, error: null, byDevice: {} } };
    for (const action of [
      { type: "toggleApp", pkg: "x" },
      { type: "selectAllApps", on: false },
      { type: "setInstallNow", on: true },
    ] as WizardAction[]) {
      expect(wizardReducer(state, action)).toBe(state);
    }
  });

  it("goes sending, failed, sending, done", () => {
    const failed = apply(loaded, { type: "appsSending" }, { type: "appsFailed", error: "queueFailed" });
    expect(failed.appsQueue).toEqual({ status: "failed", error: "queueFailed", byDevice: {} });
    const done = apply(
      failed,
      { type: "setInstallNow", on: true },
      { type: "appsSending" },
      { type: "appsQueued", byDevice: { d: ["x"] } },
    );
    expect(done.appsQueue).toEqual({ status: "done", error: null, byDevice: { d: ["x"] } });
    expect(done.installNow).toBe(true);
  });
});

describe("navigation", () => {
  const okRun = { a: run({ done: true, ok: true, deviceId: "d-1" }) };
  it.each<[string, WizardState, boolean, boolean]>([
    ["login without me", { ...initialWizardState }, false, false],
    ["hotel without a property", at("hotel", { property: null }), false, false],
    ["hotel with a property", at("hotel"), true, false],
    ["survey", at("survey"), true, true],
    ["connect without a TV", at("connect", { devices: [] }), false, true],
    ["release without one", at("release", { release: null }), false, true],
    ["release before the download", at("release", { apkPath: null }), true, true],
    ["install while installing", at("install", { installing: true, runs: okRun }), false, false],
    ["install with no run", at("install"), false, true],
    ["apps, nothing selected", at("apps", { runs: okRun }), true, true],
    ["apps, no ok TV", at("apps", { runs: { a: run({ done: true }) }, selectedApps: ["x"] }), true, true],
    ["apps, selected and not queued", at("apps", { runs: okRun, selectedApps: ["x"] }), false, true],
    [
      "apps while sending",
      at("apps", { runs: okRun, appsQueue: { status: "sending", error: null, byDevice: {} } }),
      false,
      true,
    ],
    [
      "apps after a failure",
      at("apps", {
        runs: okRun,
        selectedApps: ["x"],
        appsQueue: { status: "failed", error: "queueFailed", byDevice: {} },
      }),
      true,
      true,
    ],
    [
      "apps after a queue",
      at("apps", { runs: okRun, selectedApps: ["x"], appsQueue: { status: "done", error: null, byDevice: {} } }),
      true,
      false,
    ],
    ["report", at("report"), false, false],
  ])("%s: next %s, back %s", (_name, state, forward, backward) => {
    expect([canGoNext(state), canGoBack(state)]).toEqual([forward, backward]);
    const moved = (action: "next" | "back") =>
      STEP_IDS.indexOf(wizardReducer(state, { type: action }).step) - STEP_IDS.indexOf(state.step);
    expect([moved("next"), moved("back")]).toEqual([forward ? 1 : 0, backward ? -1 : 0]);
  });

  it("opens the survey only with a property, outside an install and the report", () => {
    expect(wizardReducer(at("rooms"), { type: "openSurvey" }).step).toBe("survey");
    for (const state of [at("rooms", { property: null }), at("install", { installing: true }), at("report")]) {
      expect(wizardReducer(state, { type: "openSurvey" })).toBe(state);
    }
  });

  it("starts afresh at hotel keeping only me, and logs out to the initial record", () => {
    expect(wizardReducer(at("report", { runs: okRun }), { type: "loggedIn", me })).toEqual({
      ...initialWizardState,
      me,
      step: "hotel",
    });
    expect(wizardReducer(at("report"), { type: "logout" })).toBe(initialWizardState);
  });
});
