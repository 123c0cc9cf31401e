import { SURVEY_STATUS_CODES } from "../bridge/types";
import { en } from "./en";
import { id, type TextDictionary } from "./id";

export type { TextDictionary };
export type Lang = "id" | "en";

export const dictionaries: Record<Lang, TextDictionary> = { id, en };

/** Fills "{name}" markers from the values; unknown names stay as they are. */
export function fillPlaceholders(text: string, values: Record<string, string | number>): string {
  return text.replace(/\{(\w+)\}/g, (marker, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : marker,
  );
}

/** The console's text for an outcome code, falling back to the unknown text. */
export function codeMessage(ws: TextDictionary["ws"], code: string | null | undefined): string {
  const codes = ws.codes as Record<string, string>;
  if (code && Object.prototype.hasOwnProperty.call(codes, code) && codes[code]) return codes[code];
  return codes.unknown;
}

/** The live text for a device command, when the dictionary has one. */
export function liveCommandText(accounts: TextDictionary["accounts"], command: string): string | undefined {
  const live = accounts.live as Record<string, string>;
  return Object.prototype.hasOwnProperty.call(live, command) ? live[command] : undefined;
}

export const HINT_CODES = [
  "accounts_present",
  "users_present",
  "other_owner",
  "already_provisioned",
  "unauthorized",
  "offline",
  "insufficient_storage",
  "version_downgrade",
  "install_failed",
  "grant_failed",
  "launch_failed",
  "home_not_set",
  "register_failed",
  "room_not_contracted",
  "timeout",
  "interrupted",
  "unknown",
] as const;
export type HintCode = (typeof HINT_CODES)[number];

/** The hint of a step that is neither ok nor skipped. */
export function hintCode(step: { status: string; code?: string | null }): HintCode | null {
  if (step.status === "ok" || step.status === "skipped") return null;
  return (HINT_CODES as readonly string[]).includes(step.code ?? "") ? (step.code as HintCode) : "unknown";
}

export const PAIRING_ERROR_CODES = [
  "wrong_code",
  "pair_refused",
  "network",
  "tls",
  "not_paired",
  "connect_refused",
  "tcpip_failed",
  "auth_pending",
  "unauthorized",
  "protocol",
  "key",
  "pair_failed",
  "invalid_target",
  "adb_full",
  "generic",
] as const;
export type PairingErrorCode = (typeof PAIRING_ERROR_CODES)[number];

export function pairingErrorCode(text: string): PairingErrorCode {
  if (text === "invalid_code") return "wrong_code";
  // device_connect's refusal once adb's server holds as many TVs as it can keep.
  if (text.startsWith("connect failed: adb ") && text.includes(" already holds ")) return "adb_full";
  return (PAIRING_ERROR_CODES as readonly string[]).includes(text) ? (text as PairingErrorCode) : "generic";
}

export const SURVEY_STATUSES = SURVEY_STATUS_CODES;

/** The label and fix of a survey row; another device owner overrides a Google-account row. */
export function surveyTexts(
  survey: TextDictionary["survey"],
  row: { status: string; notes?: string | null },
): { label: string; fix: string } {
  if (row.status === "has_google_account" && row.notes === "other_device_owner") {
    return { label: survey.noteStatus.other_device_owner, fix: survey.noteFix.other_device_owner };
  }
  const status = survey.status as Record<string, string>;
  const fix = survey.fix as Record<string, string>;
  return { label: status[row.status] ?? row.status, fix: fix[row.status] ?? "" };
}
