// The columns of the report and survey files.
import { PROVISION_STEP_IDS, type SurveyRow } from "../bridge/types";
import type { TextDictionary } from "../i18n/texts";
import { surveyTexts } from "../i18n/texts";
import { sortByAddress } from "../shared/survey";
import { csvDocument } from "./encode";

export const REPORT_STEP_COLUMNS = PROVISION_STEP_IDS;

/** One TV of the provisioning report. */
export interface ReportRow {
  room: string;
  serial: string;
  model: string;
  androidVersion: string;
  appVersion: string;
  result: "ok" | "failed";
  deviceId: string;
  /** Step id to the status of that step's record. */
  steps: Record<string, string>;
  appsQueued: string;
  hint: string;
}

const REPORT_HEADER = [
  "room",
  "serial",
  "model",
  "android_version",
  "app_version",
  "result",
  "device_id",
  ...REPORT_STEP_COLUMNS,
  "apps_queued",
  "hint",
];

/** Rows in the order given (the report's own order). */
export function reportCsv(rows: readonly ReportRow[]): string {
  return csvDocument(
    REPORT_HEADER,
    rows.map((row) => [
      row.room,
      row.serial,
      row.model,
      row.androidVersion,
      row.appVersion,
      row.result,
      row.deviceId,
      ...REPORT_STEP_COLUMNS.map((id) => row.steps[id] ?? ""),
      row.appsQueued,
      row.hint,
    ]),
  );
}

const SURVEY_HEADER = [
  "ip",
  "mac",
  "name",
  "brand",
  "model",
  "android_version",
  "os",
  "status",
  "status_label",
  "our_app_version",
  "device_owner",
  "notes",
  "fix",
];

/** Rows in address order; the label and fix in the current language. */
export function surveyCsv(rows: readonly SurveyRow[], survey: TextDictionary["survey"]): string {
  return csvDocument(
    SURVEY_HEADER,
    sortByAddress(rows).map((row) => {
      const { label, fix } = surveyTexts(survey, row);
      return [
        row.ip,
        row.mac ?? "",
        row.name ?? "",
        row.brand ?? "",
        row.model ?? "",
        row.android_version ?? "",
        row.os,
        row.status,
        label,
        row.our_app_version ?? "",
        row.device_owner === undefined ? "" : row.device_owner ? "yes" : "no",
        row.notes ?? "",
        fix,
      ];
    }),
  );
}
