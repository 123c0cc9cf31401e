// Survey rows as every view reads them: order, pickability, badges, counts and
// the ranges the technician types.
import type { SurveyRow, SurveyStatus } from "../bridge/types";
import { SURVEY_STATUS_CODES } from "../bridge/types";
import type { GuideTarget } from "../guide/host";

export const SURVEY_STATUS_ORDER: readonly SurveyStatus[] = SURVEY_STATUS_CODES;

/** Splits the ranges text at every run of blanks, commas and semicolons; empty pieces are dropped. */
export function splitRanges(text: string): string[] {
  return text.split(/[\s,;]+/).filter((piece) => piece !== "");
}

/** The address with each part padded to three digits, so text order is address order. */
export function addressKey(ip: string): string {
  return ip
    .split(".")
    .map((part) => part.padStart(3, "0"))
    .join(".");
}

export function sortByAddress<T extends { ip: string }>(rows: readonly T[]): T[] {
  return [...rows].sort((a, b) => {
    const x = addressKey(a.ip);
    const y = addressKey(b.ip);
    return x < y ? -1 : x > y ? 1 : 0;
  });
}

export function isPickable(row: Pick<SurveyRow, "status" | "notes">): boolean {
  return row.status === "ready" || (row.status === "has_google_account" && row.notes !== "other_device_owner");
}

export type BadgeTone = "success" | "info" | "warning" | "neutral" | "error";

export function statusTone(row: Pick<SurveyRow, "status" | "notes">): BadgeTone {
  if (row.notes === "other_device_owner") return "error";
  switch (row.status) {
    case "ready":
      return "success";
    case "installed":
      return "info";
    case "unsupported":
      return "neutral";
    default:
      return "warning";
  }
}

/** Counts of every status, zeros included, in display order. */
export function statusCounts(rows: readonly Pick<SurveyRow, "status">[]): Array<[SurveyStatus, number]> {
  return SURVEY_STATUS_ORDER.map((status) => [status, rows.filter((row) => row.status === status).length]);
}

/** The counts above zero, as the server's survey summary. */
export function surveySummary(rows: readonly Pick<SurveyRow, "status">[]): Record<string, number> {
  return Object.fromEntries(statusCounts(rows).filter(([, n]) => n > 0));
}

const DEV_MODE_STATUSES: readonly SurveyStatus[] = ["dev_mode_off", "needs_debug_auth", "needs_pairing_code"];

/**
 * Where the developer-mode guide opens for these rows: null when no row needs
 * developer mode, else the allow-debugging or wireless target when every such
 * row needs that one thing, else the guide's start (undefined).
 */
export function guideTargetFor(rows: readonly Pick<SurveyRow, "status">[]): GuideTarget | undefined | null {
  const needing = rows.filter((row) => DEV_MODE_STATUSES.includes(row.status));
  if (needing.length === 0) return null;
  if (needing.every((row) => row.status === "needs_debug_auth")) return "allow";
  if (needing.every((row) => row.status === "needs_pairing_code")) return "wireless";
  return undefined;
}
