import type { StepRecord } from "../bridge/types";
import { cleanField, scrubText } from "./scrub";

export interface DiagnosticsTv {
  serial: string | null;
  model: string | null;
  androidVersion: string | null;
  appVersion: string | null;
  steps?: StepRecord[] | null;
}

export interface DiagnosticsInput {
  now?: Date;
  installerVersion: string;
  platform: string;
  userAgent: string;
  context: "wizard" | "workspace";
  tvs: DiagnosticsTv[];
  notes?: string[];
  errors: string[];
}

export function platformWord(userAgent: string | undefined): string {
  if (userAgent === undefined) return "unknown";
  if (userAgent.includes("Android")) return "android";
  if (userAgent.includes("Windows")) return "windows";
  return "desktop";
}

export function systemName(userAgent: string): string {
  const android = /Android (\d[\d.]*)/.exec(userAgent);
  if (android) return `Android ${android[1]}`;
  if (userAgent.includes("Android")) return "unknown";
  if (userAgent.includes("Linux")) return "Linux";
  if (userAgent.includes("Windows NT")) return "Windows";
  if (userAgent.includes("Mac OS X")) return "macOS";
  return "unknown";
}

function stepLines(step: StepRecord): string[] {
  const parts: string[] = [step.status];
  if (step.code) parts.push(cleanField(step.code, 40));
  parts.push(`${(step.duration_ms / 1000).toFixed(1)} s`);
  if (step.command) parts.push(`[${cleanField(step.command, 60)}]`);
  if (step.timeout_secs) parts.push(`(timeout ${step.timeout_secs} s)`);
  let line = `  ${step.id} ${parts.join(" ")}`;
  if (step.detail && step.status !== "ok") {
    line += ` — ${scrubText(step.detail).replace(/\s+/g, " ").slice(0, 200)}`;
  }
  const lines = [line];
  if (step.accounts) {
    const types = step.accounts.types.length ? step.accounts.types.map((t) => cleanField(t, 80)).join(",") : "-";
    lines.push(`    ${scrubText(`accounts ${step.accounts.before} (${types}) · factory reset needed`)}`);
  }
  return lines;
}

export function DiagnosticsReport(input: DiagnosticsInput): string {
  const now = input.now ?? new Date();
  const lines = [
    "Tarsel Installer diagnostics",
    `time: ${now.toISOString()}`,
    `installer: ${cleanField(input.installerVersion, 20)} (${cleanField(input.platform, 20)})`,
    `phone/pc: ${systemName(input.userAgent)}`,
    `context: ${input.context}`,
    `tvs: ${input.tvs.length}`,
  ];
  input.tvs.forEach((tv, index) => {
    lines.push(
      `TV ${index + 1}: ${cleanField(tv.serial, 80)} · ${cleanField(tv.model, 60)} · Android ${cleanField(tv.androidVersion, 12)} · app ${cleanField(tv.appVersion, 20)}`,
    );
    for (const step of tv.steps ?? []) lines.push(...stepLines(step));
  });
  if (input.notes && input.notes.length > 0) {
    lines.push("recent:");
    for (const note of input.notes) lines.push(`  ${scrubText(note).slice(0, 200)}`);
  }
  if (input.errors.length === 0) lines.push("errors: none");
  else {
    lines.push("errors:");
    for (const error of input.errors) lines.push(`  ${scrubText(error)}`);
  }
  return lines.join("\n");
}
