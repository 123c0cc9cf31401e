// The report's rows, one per TV of the run.
import type { ReportRow } from "../csv/documents";
import type { TextDictionary } from "../i18n/texts";
import { hintCode } from "../i18n/texts";
import { appVersionOf } from "./appVersion";
import type { DeviceRun, WizardState } from "./state";

const collator = new Intl.Collator("en", { numeric: true, sensitivity: "base" });

/** By room, embedded numbers by value (9, 12, 101); a TV without a room first. */
export function sortReportRows(rows: readonly ReportRow[]): ReportRow[] {
  return [...rows].sort((a, b) => {
    if (a.room === "" || b.room === "") return a.room === b.room ? 0 : a.room === "" ? -1 : 1;
    return collator.compare(a.room, b.room);
  });
}

/** What the report says was queued for one TV. */
export function appsQueuedText(
  wizard: Pick<WizardState, "appsQueue" | "apps">,
  run: { ok: boolean; deviceId: string | null },
  t: TextDictionary,
): string {
  if (!run.ok || !run.deviceId) return "";
  if (wizard.appsQueue.status === "failed") return t.report.appsFailed;
  const queued = wizard.appsQueue.byDevice[run.deviceId] ?? [];
  return queued.map((pkg) => wizard.apps?.find((app) => app.package === pkg)?.name ?? pkg).join("; ");
}

/**
 * The row's hint: that of the first failed step, else of the first warning;
 * followed by the word that the TV's report did not reach the server, until it does.
 */
export function rowHint(run: Pick<DeviceRun, "steps" | "reportSent">, t: TextDictionary): string {
  const first = run.steps.find((step) => step.status === "fail") ?? run.steps.find((step) => step.status === "warn");
  const code = first ? hintCode(first) : null;
  return [code ? t.hints[code] : "", run.reportSent === false ? t.install.reportNotSent : ""].filter(Boolean).join(" ");
}

export function buildReportRows(wizard: WizardState, t: TextDictionary): ReportRow[] {
  const release = wizard.release ?? wizard.recovered?.release ?? null;
  const rows = Object.entries(wizard.runs).map(([serial, run]): ReportRow => {
    return {
      room: run.roomNumber,
      serial,
      model: run.props?.model ?? "",
      androidVersion: run.props?.androidVersion ?? "",
      appVersion: appVersionOf(release),
      result: run.ok ? "ok" : "failed",
      deviceId: run.deviceId ?? "",
      steps: Object.fromEntries(run.steps.map((step) => [step.id, step.status])),
      appsQueued: appsQueuedText(wizard, run, t),
      hint: rowHint(run, t),
    };
  });
  return sortReportRows(rows);
}
