// The pairing dialog's state: which form is shown, the typed targets and code,
// the running flow's phase and the TV's debugging-permission countdown.
import type { ConnectStage, DeviceEntry } from "../bridge/types";
import type { PairingErrorCode } from "../i18n/texts";
import { codeFieldValue, parsePairingTarget } from "./target";

export type PairingStep =
  | { kind: "pair" }
  | { kind: "connect"; paired: boolean }
  | { kind: "auth"; ip: string }
  | { kind: "done"; device: DeviceEntry };

export const PAIRING_PHASES = ["pairing", "finding", "opening", "connecting", "auth"] as const;
export type PairingPhase = (typeof PAIRING_PHASES)[number];

export type PairingResult =
  | { kind: "connected"; device: DeviceEntry }
  | { kind: "needPort"; ip: string }
  | { kind: "auth"; ip: string }
  | { kind: "failed"; paired: boolean; ip: string; code: PairingErrorCode };

export interface PairingState {
  step: PairingStep;
  pairTarget: string;
  code: string;
  connectTarget: string;
  /** Non-null while a flow runs. */
  phase: PairingPhase | null;
  authDeadline: number | null;
  authTotal: number;
  now: number;
  error: PairingErrorCode | null;
}

export type PairingAction =
  | { type: "pairTarget"; text: string }
  | { type: "code"; text: string }
  | { type: "connectTarget"; text: string }
  | { type: "invalidTarget" }
  | { type: "begin"; phase: PairingPhase }
  | { type: "progress"; phase: PairingPhase; waitSecs?: number; now: number }
  | { type: "tick"; now: number }
  | { type: "result"; result: PairingResult }
  | { type: "toConnect" }
  | { type: "toPair" }
  | { type: "closed" }
  | { type: "defaultIp"; ip: string };

const DEFAULT_AUTH_SECS = 60;

export function initialPairingState(defaultIp: string, now: number): PairingState {
  const target = defaultIp ? `${defaultIp}:` : "";
  return {
    step: { kind: "pair" },
    pairTarget: target,
    code: "",
    connectTarget: target,
    phase: null,
    authDeadline: null,
    authTotal: DEFAULT_AUTH_SECS,
    now,
    error: null,
  };
}

/** A progress stage of a connection command as the dialog's phase. */
export function phaseOfStage(stage: ConnectStage | string): PairingPhase | null {
  switch (stage) {
    case "tcpip":
    case "port_wait":
    case "usb_permission":
    case "read_ip":
      return "opening";
    case "connecting":
      return "connecting";
    case "auth_pending":
      return "auth";
    default:
      return null;
  }
}

/** The target text for an address: kept when it already names that ip, else "ip:". */
function retarget(text: string, ip: string): string {
  return parsePairingTarget(text)?.ip === ip ? text : `${ip}:`;
}

function settle(state: PairingState, result: PairingResult): PairingState {
  const ended = { ...state, phase: null, authDeadline: null };
  switch (result.kind) {
    case "connected":
      return { ...ended, code: "", step: { kind: "done", device: result.device } };
    case "needPort":
      return {
        ...ended,
        code: "",
        connectTarget: retarget(state.connectTarget, result.ip),
        step: { kind: "connect", paired: true },
      };
    case "auth":
      return { ...ended, code: "", step: { kind: "auth", ip: result.ip } };
    case "failed":
      return result.paired
        ? { ...ended, code: "", error: result.code, step: { kind: "connect", paired: true } }
        : { ...ended, error: result.code };
  }
}

export function pairingReducer(state: PairingState, action: PairingAction): PairingState {
  switch (action.type) {
    case "pairTarget":
      return { ...state, pairTarget: action.text.trim() };
    case "connectTarget":
      return { ...state, connectTarget: action.text.trim() };
    case "code":
      return { ...state, code: codeFieldValue(action.text) };
    case "invalidTarget":
      return { ...state, error: "invalid_target" };
    case "begin":
      return { ...state, error: null, phase: action.phase };
    case "progress": {
      if (action.phase === "auth" && action.waitSecs !== undefined) {
        return {
          ...state,
          phase: action.phase,
          now: action.now,
          authTotal: Math.max(1, action.waitSecs),
          authDeadline: action.now + action.waitSecs * 1000,
        };
      }
      return { ...state, phase: action.phase };
    }
    case "tick":
      return { ...state, now: action.now };
    case "result":
      return settle(state, action.result);
    case "toConnect":
      return { ...state, error: null, step: { kind: "connect", paired: false } };
    case "toPair":
      return { ...state, error: null, step: { kind: "pair" } };
    case "closed": {
      // The code never outlives the dialog. A running flow keeps its phase, so
      // reopening shows its progress and no second flow can start beside it.
      const step: PairingStep = state.step.kind === "done" ? { kind: "pair" } : state.step;
      if (state.phase !== null) return { ...state, code: "", error: null, step };
      return { ...state, code: "", error: null, phase: null, authDeadline: null, step };
    }
    case "defaultIp":
      if (!action.ip) return state;
      return {
        ...state,
        pairTarget: retarget(state.pairTarget, action.ip),
        connectTarget: retarget(state.connectTarget, action.ip),
      };
    default:
      return state;
  }
}

/** Whole seconds left of the TV's wait, never below 0. */
export function secondsLeft(state: Pick<PairingState, "authDeadline" | "now">): number {
  if (state.authDeadline === null) return 0;
  return Math.max(0, Math.ceil((state.authDeadline - state.now) / 1000));
}

/** The progress list's entries for the step and phase shown. */
export function progressEntries(step: PairingStep, phase: PairingPhase | null): PairingPhase[] {
  const entries: PairingPhase[] =
    step.kind === "pair"
      ? ["pairing", "finding", "opening", "connecting"]
      : step.kind === "connect"
        ? ["opening", "connecting"]
        : ["connecting"];
  if (phase === "auth") entries.push("auth");
  return entries;
}

export type EntryMark = "done" | "current" | "later";

export function entryMark(entry: PairingPhase, phase: PairingPhase | null): EntryMark {
  const rank = (p: PairingPhase) => PAIRING_PHASES.indexOf(p);
  if (phase === null) return "later";
  if (rank(entry) < rank(phase)) return "done";
  return entry === phase ? "current" : "later";
}
