// The provisioning report's step list: the TV's records grouped as the server
// reads them.
import type { ReportBody } from "../api/client";
import type { StepRecord } from "../bridge/types";

export type ReportStep = ReportBody["steps"][number];

const GROUPS: ReadonlyArray<readonly [string, readonly string[]]> = [
  ["connect", ["props"]],
  ["install", ["install"]],
  ["device_owner", ["device_owner"]],
  ["permissions", ["grant"]],
  ["set_home", ["launch", "verify"]],
  ["pair", ["register"]],
];

export const DETAIL_LIMIT = 500;
export const DURATION_LIMIT_MS = 3_600_000;

/** The first `limit` UTF-16 units of a text, one less where the cut would split a surrogate pair. */
export function cutUtf16(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const last = text.charCodeAt(limit - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}

const memberResult = (status: string) => (status === "ok" ? "ok" : status === "skipped" ? "skipped" : "failed");

export function reportSteps(records: readonly StepRecord[]): ReportStep[] {
  const out: ReportStep[] = [{ step: "download", result: "ok" }];
  for (const [group, ids] of GROUPS) {
    const members = records.filter((record) => ids.includes(record.id));
    if (members.length === 0) continue;
    const results = members.map((member) => memberResult(member.status));
    const result = results.includes("failed") ? "failed" : results.every((r) => r === "skipped") ? "skipped" : "ok";
    const detail = cutUtf16(
      members
        .map((member) => member.code || (member.status === "ok" ? "" : (member.detail ?? "")))
        .filter((piece) => piece !== "")
        .join("; "),
      DETAIL_LIMIT,
    );
    const duration = members.reduce((sum, member) => sum + (member.duration_ms || 0), 0);
    out.push({
      step: group,
      result,
      ...(detail ? { detail } : {}),
      duration_ms: Math.min(duration, DURATION_LIMIT_MS),
    });
  }
  return out;
}
