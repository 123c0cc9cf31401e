// The history tab's filter options and CSV file.
import { csvDocument } from "../csv/encode";
import type { HistoryAction, HistoryEntry } from "./history";

export interface HistoryFilterOption {
  serial: string;
  label: string;
}

/** One option per serial, ordered by its newest entry, named after its oldest entry. */
export function historyFilterOptions(entries: readonly HistoryEntry[]): HistoryFilterOption[] {
  const oldestName = new Map<string, string>();
  for (const entry of entries) oldestName.set(entry.serial, entry.deviceName);
  const order: string[] = [];
  for (const entry of entries) if (!order.includes(entry.serial)) order.push(entry.serial);
  return order.map((serial) => ({ serial, label: `${oldestName.get(serial)} (${serial})` }));
}

export const HISTORY_CSV_HEADER = ["time_utc", "device", "ip", "serial", "action", "result", "code", "version"];

export function historyCsv(entries: readonly HistoryEntry[], actionLabels: Record<HistoryAction, string>): string {
  return csvDocument(
    HISTORY_CSV_HEADER,
    entries.map((entry) => [
      entry.at,
      entry.deviceName,
      entry.ip,
      entry.serial,
      actionLabels[entry.action] ?? entry.action,
      entry.result,
      entry.code ?? "",
      entry.version ?? "",
    ]),
  );
}
