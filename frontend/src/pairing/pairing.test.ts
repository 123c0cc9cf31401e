import { describe, expect, it } from "vitest";
import type { DeviceEntry } from "../bridge/types";
import { classifyConnectError } from "../shared/connectError";
import { authRetryFlow, pairFlow, wirelessConnectFlow, type FlowProgress, type PairingBridge } from "./flows";
import {
  entryMark,
  initialPairingState,
  pairingReducer,
  phaseOfStage,
  progressEntries,
  secondsLeft,
  type PairingAction,
  type PairingPhase,
  type PairingState,
} from "./state";
import { codeFieldValue, isPairingCode, parsePairingTarget } from "./target";

describe("classifyConnectError", () => {
  it.each([
    ["invalid_code", "wrong_code"],
    ["wrong_code", "wrong_code"],
    ["pair_refused", "pair_refused"],
    ["connect_refused", "connect_refused"],
    ["auth_pending", "auth_pending"],
    ["unauthorized", "unauthorized"],
    ["invalid_target", "invalid_target"],
    ["generic", "generic"],
    ["adb_missing", "generic"],
    ["timeout", "generic"],
    ["failed to connect to 192.168.1.7:5555", "generic"],
    [
      "connect failed: adb 29.0.6-debian already holds 976 TVs and one adb server keeps at most 976; disconnect TVs " +
        "that are done (adb disconnect, or restart the adb server) before connecting more",
      "adb_full",
    ],
    ["connect failed: failed to connect to '192.168.1.7:5555': Connection refused", "generic"],
    ["", "generic"],
  ])("reads %j as %s", (text, code) => {
    expect(classifyConnectError(text)).toBe(code);
  });

  it("reads an error object by its message and anything else as generic", () => {
    expect(classifyConnectError(new Error("tls"))).toBe("tls");
    expect(classifyConnectError({ code: "tls" })).toBe("generic");
    expect(classifyConnectError(null)).toBe("generic");
  });
});

describe("parsePairingTarget", () => {
  it.each([
    ["192.168.1.7:37145", { ip: "192.168.1.7", port: 37145 }],
    ["  192.168.1.7:1 ", { ip: "192.168.1.7", port: 1 }],
    ["10.0.0.1:65535", { ip: "10.0.0.1", port: 65535 }],
    ["192.168.1.7", null],
    ["192.168.1.7:", null],
    ["192.168.1.7:0", null],
    ["192.168.1.7:65536", null],
    ["192.168.1.7:123456", null],
    ["192.168.1.256:5555", null],
    ["192.168.1:5555", null],
    ["192.168.1.7:5555:1", null],
    ["tv.local:5555", null],
    [":5555", null],
  ])("reads %j", (text, expected) => {
    expect(parsePairingTarget(text)).toEqual(expected);
  });
});

describe("the code field", () => {
  it.each([
    ["123456", "123456"],
    ["12a3b4", "1234"],
    ["1234567", "123456"],
    ["12 34-56", "123456"],
    ["", ""],
  ])("keeps %j as %j", (typed, kept) => {
    expect(codeFieldValue(typed)).toBe(kept);
  });

  it("accepts exactly six digits", () => {
    expect(["123456", "12345", "1234567", "12345a"].map(isPairingCode)).toEqual([true, false, false, false]);
  });
});

describe("progress", () => {
  it.each([
    ["tcpip", "opening"],
    ["port_wait", "opening"],
    ["usb_permission", "opening"],
    ["read_ip", "opening"],
    ["connecting", "connecting"],
    ["auth_pending", "auth"],
    ["something_else", null],
  ])("maps the stage %s to %s", (stage, phase) => {
    expect(phaseOfStage(stage)).toBe(phase);
  });

  it("lists the entries of each step and marks them by rank", () => {
    expect(progressEntries({ kind: "pair" }, "finding")).toEqual(["pairing", "finding", "opening", "connecting"]);
    expect(progressEntries({ kind: "connect", paired: true }, "auth")).toEqual(["opening", "connecting", "auth"]);
    expect(progressEntries({ kind: "auth", ip: "1.2.3.4" }, "connecting")).toEqual(["connecting"]);
    const phases: PairingPhase[] = ["pairing", "finding", "opening", "connecting", "auth"];
    expect(phases.map((entry) => entryMark(entry, "opening"))).toEqual(["done", "done", "current", "later", "later"]);
  });

  it("starts the countdown only from an auth wait and counts whole seconds up", () => {
    let state = initialPairingState("", 0);
    state = pairingReducer(state, { type: "progress", phase: "opening", now: 1000 });
    expect(state.authDeadline).toBeNull();
    state = pairingReducer(state, { type: "progress", phase: "auth", waitSecs: 30, now: 1000 });
    expect([state.authTotal, state.authDeadline, secondsLeft(state)]).toEqual([30, 31_000, 30]);
    state = pairingReducer(state, { type: "tick", now: 1500 });
    expect(secondsLeft(state)).toBe(30);
    state = pairingReducer(state, { type: "tick", now: 2000 });
    expect(secondsLeft(state)).toBe(29);
    state = pairingReducer(state, { type: "tick", now: 40_000 });
    expect(secondsLeft(state)).toBe(0);
    // A later stage keeps the deadline; a wait of 0 still has a bar of at least 1.
    expect(pairingReducer(state, { type: "progress", phase: "connecting", now: 5 }).authDeadline).toBe(31_000);
    expect(pairingReducer(state, { type: "progress", phase: "auth", waitSecs: 0, now: 5 }).authTotal).toBe(1);
  });
});

const TV: DeviceEntry = { serial: "192.168.1.7:5555", transport: "tcp", state: "device", model: "BRAVIA" };

type Answer = unknown | { throws: unknown };
interface Script {
  pair?: Answer;
  findConnectPort?: Answer;
  wirelessConnect?: Answer;
  connect?: Answer;
  stages?: Array<{ stage: string; waitSecs?: number }>;
}

/** A bridge that answers each command from the script and sends the scripted stages first. */
function scriptedBridge(script: Script) {
  const calls: Array<[string, ...unknown[]]> = [];
  const answer = async (value: Answer) => {
    if (value && typeof value === "object" && "throws" in value) throw (value as { throws: unknown }).throws;
    return value;
  };
  const withStages = async (onProgress: ((p: unknown) => void) | undefined, value: Answer) => {
    for (const stage of script.stages ?? []) onProgress?.({ target: "x", waitSecs: 60, ...stage });
    return answer(value);
  };
  const scripted = (key: keyof Script, fallback: Answer) => (key in script ? script[key] : fallback);
  const bridge = {
    pair: async (ip: string, port: number, code: string) => {
      calls.push(["pair", ip, port, code]);
      return answer(scripted("pair", { guid: "adb-guid" }));
    },
    findConnectPort: async (ip: string, guid: string | null | undefined) => {
      calls.push(["findConnectPort", ip, guid]);
      return answer(scripted("findConnectPort", 41234));
    },
    wirelessConnect: async (ip: string, port: number, onProgress?: (p: unknown) => void) => {
      calls.push(["wirelessConnect", ip, port]);
      return withStages(onProgress, scripted("wirelessConnect", TV));
    },
    connect: async (ip: string, port?: number, onProgress?: (p: unknown) => void) => {
      calls.push(["connect", ip, port]);
      return withStages(onProgress, scripted("connect", TV));
    },
  } as unknown as PairingBridge;
  return { bridge, calls };
}

/** Runs a flow the way the dialog does: begin, progress, then the result. */
async function drive(
  state: PairingState,
  first: PairingPhase,
  flow: (progress: FlowProgress) => Promise<import("./state").PairingResult>,
) {
  const seen: PairingPhase[] = [];
  let current = pairingReducer(state, { type: "begin", phase: first });
  const step = (action: PairingAction) => (current = pairingReducer(current, action));
  const result = await flow({
    phase: (phase) => {
      seen.push(phase);
      step({ type: "progress", phase, now: 0 });
    },
    stage: (phase, waitSecs) => {
      seen.push(phase);
      step({ type: "progress", phase, waitSecs, now: 0 });
    },
  });
  return { state: pairingReducer(current, { type: "result", result }), result, seen };
}

function typed(pairTarget: string, code: string): PairingState {
  let state = initialPairingState("", 0);
  state = pairingReducer(state, { type: "pairTarget", text: pairTarget });
  return pairingReducer(state, { type: "code", text: code });
}

describe("the dialog's steps", () => {
  const target = { ip: "192.168.1.7", port: 37145 };

  it.each<[string, Script, Partial<PairingState> & { stepKind: string; paired?: boolean }]>([
    [
      "a full pairing reaches done",
      { stages: [{ stage: "tcpip" }, { stage: "connecting" }] },
      { stepKind: "done", code: "", error: null },
    ],
    [
      "a wrong code stays on the pair form with target and code",
      { pair: { throws: "wrong_code" } },
      { stepKind: "pair", code: "123456", pairTarget: "192.168.1.7:37145", error: "wrong_code" },
    ],
    [
      "a malformed code reads as a wrong code",
      { pair: { throws: "invalid_code" } },
      { stepKind: "pair", error: "wrong_code" },
    ],
    [
      "no connect port asks for it, without an error",
      { findConnectPort: null },
      { stepKind: "connect", paired: true, connectTarget: "192.168.1.7:", error: null, code: "" },
    ],
    [
      "a failing port search counts as no port",
      { findConnectPort: { throws: "timeout" } },
      { stepKind: "connect", paired: true, error: null },
    ],
    [
      "a refusing port asks for the port",
      { wirelessConnect: { throws: "connect_refused" } },
      { stepKind: "connect", paired: true, error: null },
    ],
    [
      "an odd answer asks for the port",
      { wirelessConnect: { throws: "protocol" } },
      { stepKind: "connect", paired: true, error: null },
    ],
    [
      "a closed port 5555 shows its text on the connect form",
      { wirelessConnect: { throws: "tcpip_failed" } },
      { stepKind: "connect", paired: true, error: "tcpip_failed", code: "" },
    ],
    [
      "an unauthorised TV leads to the auth step",
      { wirelessConnect: { throws: "unauthorized" }, stages: [{ stage: "auth_pending", waitSecs: 30 }] },
      { stepKind: "auth", code: "" },
    ],
    [
      "a pending permission leads to the auth step",
      { wirelessConnect: { throws: "auth_pending" } },
      { stepKind: "auth" },
    ],
  ])("%s", async (_name, script, expected) => {
    const { bridge } = scriptedBridge(script);
    const { state } = await drive(typed("192.168.1.7:37145", "123456"), "pairing", (progress) =>
      pairFlow(bridge, target, "123456", progress),
    );
    const { stepKind, paired, ...fields } = expected;
    expect(state.step.kind).toBe(stepKind);
    if (paired !== undefined) expect(state.step).toMatchObject({ paired });
    expect(state).toMatchObject({ ...fields, phase: null, authDeadline: null });
  });

  it("sends the guid and the found port, and reports the phases in order", async () => {
    const { bridge, calls } = scriptedBridge({
      stages: [
        { stage: "tcpip" },
        { stage: "port_wait" },
        { stage: "connecting" },
        { stage: "auth_pending", waitSecs: 30 },
      ],
    });
    const { seen, result } = await drive(typed("192.168.1.7:37145", "123456"), "pairing", (progress) =>
      pairFlow(bridge, target, "123456", progress),
    );
    expect(calls).toEqual([
      ["pair", "192.168.1.7", 37145, "123456"],
      ["findConnectPort", "192.168.1.7", "adb-guid"],
      ["wirelessConnect", "192.168.1.7", 41234],
    ]);
    expect(seen).toEqual(["pairing", "finding", "opening", "opening", "opening", "connecting", "auth"]);
    expect(result).toEqual({ kind: "connected", device: TV });
  });

  it("passes a null guid on when the pairing answer has none", async () => {
    const { bridge, calls } = scriptedBridge({ pair: {} });
    await pairFlow(bridge, target, "123456", { phase: () => undefined, stage: () => undefined });
    expect(calls[1]).toEqual(["findConnectPort", "192.168.1.7", null]);
  });

  it("connects without a code from the connect form, paired only after a pairing", async () => {
    const { bridge } = scriptedBridge({ wirelessConnect: { throws: "network" } });
    let state = pairingReducer(initialPairingState("", 0), { type: "toConnect" });
    expect(state.step).toEqual({ kind: "connect", paired: false });
    state = (
      await drive(state, "opening", (progress) => wirelessConnectFlow(bridge, "192.168.1.7", 41234, false, progress))
    ).state;
    // A failure before pairing keeps the form and shows the text.
    expect(state.step).toEqual({ kind: "connect", paired: false });
    expect(state.error).toBe("network");
  });

  it("retries the auth step on port 5555 and reaches done, or stays when the TV still asks", async () => {
    const auth: PairingState = { ...initialPairingState("", 0), step: { kind: "auth", ip: "192.168.1.7" } };
    const still = scriptedBridge({ connect: { throws: "unauthorized" } });
    expect(
      (await drive(auth, "connecting", (progress) => authRetryFlow(still.bridge, "192.168.1.7", progress))).state.step
        .kind,
    ).toBe("auth");
    expect(still.calls).toEqual([["connect", "192.168.1.7", 5555]]);
    const other = scriptedBridge({ connect: { throws: "timeout" } });
    const failed = (await drive(auth, "connecting", (progress) => authRetryFlow(other.bridge, "192.168.1.7", progress)))
      .state;
    expect([failed.step, failed.error]).toEqual([{ kind: "connect", paired: true }, "generic"]);
    const ok = scriptedBridge({});
    expect(
      (await drive(auth, "connecting", (progress) => authRetryFlow(ok.bridge, "192.168.1.7", progress))).state.step,
    ).toEqual({ kind: "done", device: TV });
  });

  it("keeps a connect target that already names the ip", () => {
    let state = pairingReducer(initialPairingState("", 0), { type: "connectTarget", text: "192.168.1.7:40001" });
    state = pairingReducer(state, { type: "result", result: { kind: "needPort", ip: "192.168.1.7" } });
    expect(state.connectTarget).toBe("192.168.1.7:40001");
    state = pairingReducer(state, { type: "result", result: { kind: "needPort", ip: "10.0.0.2" } });
    expect(state.connectTarget).toBe("10.0.0.2:");
  });
});

describe("opening and closing", () => {
  it("pre-fills both targets from the default address and follows a new one", () => {
    let state = initialPairingState("192.168.1.50", 0);
    expect([state.pairTarget, state.connectTarget]).toEqual(["192.168.1.50:", "192.168.1.50:"]);
    state = pairingReducer(state, { type: "pairTarget", text: " 192.168.1.50:37000 " });
    state = pairingReducer(state, { type: "defaultIp", ip: "192.168.1.50" });
    expect(state.pairTarget).toBe("192.168.1.50:37000");
    state = pairingReducer(state, { type: "defaultIp", ip: "10.0.0.9" });
    expect([state.pairTarget, state.connectTarget]).toEqual(["10.0.0.9:", "10.0.0.9:"]);
    expect(pairingReducer(state, { type: "defaultIp", ip: "" })).toBe(state);
  });

  it("forgets the code and error on close, keeps the connect form, and returns from done to pair", () => {
    let state = typed("192.168.1.7:37145", "123456");
    state = pairingReducer(state, { type: "invalidTarget" });
    state = pairingReducer(state, { type: "toConnect" });
    state = pairingReducer(state, { type: "connectTarget", text: "192.168.1.7:41" });
    state = pairingReducer(state, { type: "closed" });
    expect(state).toMatchObject({
      code: "",
      error: null,
      step: { kind: "connect", paired: false },
      connectTarget: "192.168.1.7:41",
      pairTarget: "192.168.1.7:37145",
    });
    const done = pairingReducer(state, { type: "result", result: { kind: "connected", device: TV } });
    expect(pairingReducer(done, { type: "closed" }).step).toEqual({ kind: "pair" });
  });

  it("keeps a running flow's phase across a close, so reopening shows its progress", () => {
    let state = typed("192.168.1.7:37145", "123456");
    state = pairingReducer(state, { type: "begin", phase: "pairing" });
    state = pairingReducer(state, { type: "progress", phase: "auth", waitSecs: 30, now: 0 });
    state = pairingReducer(state, { type: "closed" });
    expect([state.phase, state.authDeadline, state.code]).toEqual(["auth", 30_000, ""]);
    // The late result still lands.
    state = pairingReducer(state, { type: "result", result: { kind: "connected", device: TV } });
    expect([state.phase, state.step.kind]).toEqual([null, "done"]);
  });
});
