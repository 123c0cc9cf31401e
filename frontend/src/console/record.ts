// How an action outcome becomes a history entry.
import type { ActionOutcome, DeviceEntry, DeviceOverview } from "../bridge/types";
import { recordError } from "../diag/errors";
import { newEntryId, type HistoryAction, type HistoryEntry, type HistoryResult } from "./history";

export function historyResult(status: ActionOutcome["status"]): HistoryResult {
  if (status === "fail") return "failed";
  return status === "warn" ? "warn" : "ok";
}

export function historyEntry(
  input: {
    action: HistoryAction;
    outcome: ActionOutcome;
    version?: string;
    devices: readonly DeviceEntry[];
    overview: Pick<DeviceOverview, "serial" | "ip" | "name"> | null;
  },
  now: Date = new Date(),
  id: string = newEntryId(),
): HistoryEntry {
  const { outcome } = input;
  const serial = outcome.serial;
  const device = input.devices.find((entry) => entry.serial === serial);
  const overview = input.overview?.serial === serial ? input.overview : null;
  const ip = overview?.ip ? overview.ip : serial.includes(":") ? serial.slice(0, serial.indexOf(":")) : "";
  const deviceName = overview?.name ?? (device?.model || serial);
  return {
    id,
    at: now.toISOString(),
    serial,
    deviceName,
    ip,
    action: input.action,
    result: historyResult(outcome.status),
    ...(outcome.code ? { code: outcome.code } : {}),
    ...(input.version !== undefined ? { version: input.version } : {}),
  };
}

/** A failed outcome also goes to the recent errors, under the action's name. */
export function recordFailure(action: HistoryAction, outcome: ActionOutcome): void {
  if (outcome.status !== "fail") return;
  recordError(action, `${outcome.code || "unknown"}${outcome.detail ? `: ${outcome.detail}` : ""}`);
}
