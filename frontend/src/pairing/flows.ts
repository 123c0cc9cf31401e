// The dialog's three flows over the bridge. Each ends in a result; nothing is
// thrown past them.
import type { BackendBridge } from "../bridge/backend";
import type { ConnectProgressEvent, DeviceEntry } from "../bridge/types";
import { classifyConnectError } from "../shared/connectError";
import { phaseOfStage, type PairingPhase, type PairingResult } from "./state";

export type PairingBridge = Pick<BackendBridge, "pair" | "findConnectPort" | "wirelessConnect" | "connect">;

export interface FlowProgress {
  /** The flow moved on to a phase of its own. */
  phase(phase: PairingPhase): void;
  /** A connection command reported a stage; only an auth wait carries its seconds. */
  stage(phase: PairingPhase, waitSecs?: number): void;
}

const ADB_PORT = 5555;

function stageCallback(progress: FlowProgress) {
  return (payload: unknown) => {
    const event = payload as Partial<ConnectProgressEvent> | null;
    const phase = phaseOfStage(String(event?.stage ?? ""));
    if (!phase) return;
    const wait = phase === "auth" && typeof event?.waitSecs === "number" ? event.waitSecs : undefined;
    progress.stage(phase, wait);
  };
}

function afterConnectFailure(error: unknown, ip: string, paired: boolean): PairingResult {
  const code = classifyConnectError(error);
  if (code === "auth_pending" || code === "unauthorized") return { kind: "auth", ip };
  return { kind: "failed", paired, ip, code };
}

export async function wirelessConnectFlow(
  bridge: PairingBridge,
  ip: string,
  port: number,
  paired: boolean,
  progress: FlowProgress,
): Promise<PairingResult> {
  progress.phase("opening");
  try {
    const device = (await bridge.wirelessConnect(ip, port, stageCallback(progress))) as DeviceEntry;
    return { kind: "connected", device };
  } catch (error) {
    return afterConnectFailure(error, ip, paired);
  }
}

export async function pairFlow(
  bridge: PairingBridge,
  target: { ip: string; port: number },
  code: string,
  progress: FlowProgress,
): Promise<PairingResult> {
  const { ip } = target;
  progress.phase("pairing");
  let guid: string | null;
  try {
    const answer = (await bridge.pair(ip, target.port, code)) as { guid?: string | null } | null;
    guid = answer?.guid ?? null;
  } catch (error) {
    return { kind: "failed", paired: false, ip, code: classifyConnectError(error) };
  }
  progress.phase("finding");
  let port: number | null;
  try {
    const found = await bridge.findConnectPort(ip, guid);
    port = typeof found === "number" ? found : null;
  } catch {
    port = null;
  }
  if (port === null) return { kind: "needPort", ip };
  const result = await wirelessConnectFlow(bridge, ip, port, true, progress);
  if (result.kind === "failed" && (result.code === "connect_refused" || result.code === "protocol"))
    return { kind: "needPort", ip };
  return result;
}

export async function authRetryFlow(bridge: PairingBridge, ip: string, progress: FlowProgress): Promise<PairingResult> {
  progress.phase("connecting");
  try {
    const device = (await bridge.connect(ip, ADB_PORT, stageCallback(progress))) as DeviceEntry;
    return { kind: "connected", device };
  } catch (error) {
    return afterConnectFailure(error, ip, true);
  }
}
