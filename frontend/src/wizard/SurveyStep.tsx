import { useState } from "react";
import type { DeviceEntry, SurveyRow } from "../bridge/types";
import { surveyCsv } from "../csv/documents";
import { ExportButton } from "../csv/ExportButton";
import { surveyFileName } from "../csv/names";
import { recordError } from "../diag/errors";
import { DevModeGuideButton } from "../guide/DevModeGuideButton";
import { useLanguage } from "../i18n/language";
import { surveyTexts } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { tcpSerial } from "../shared/address";
import { ScanHelpPanel } from "../shared/ScanHelpPanel";
import {
  guideTargetFor,
  isPickable,
  sortByAddress,
  splitRanges,
  statusCounts,
  statusTone,
  surveySummary,
  type BadgeTone,
} from "../shared/survey";
import { hasRuns } from "./state";
import type { StepProps } from "./StepProps";

const BADGE: Record<BadgeTone, string> = {
  success: "badge-success",
  info: "badge-info",
  warning: "badge-warning",
  neutral: "badge-neutral",
  error: "badge-error",
};

/** The wizard's entries for the picked rows, in address order; no connection is made here. */
export function pickedDevices(rows: readonly SurveyRow[], picked: ReadonlySet<string>): DeviceEntry[] {
  return sortByAddress(rows)
    .filter((row) => isPickable(row) && picked.has(row.ip))
    .map((row) => {
      const entry: DeviceEntry = { serial: tcpSerial(row.ip), transport: "tcp", state: "device" };
      return row.model ? { ...entry, model: row.model } : entry;
    });
}

type SaveState = "idle" | "saving" | "saved" | "failed";

export function SurveyStep({ wizard, dispatch, bridge, client }: StepProps) {
  const { t } = useLanguage();
  const [rangesText, setRangesText] = useState("");
  const [scannedRanges, setScannedRanges] = useState<string[]>([]);
  const [rows, setRows] = useState<SurveyRow[] | null>(null);
  const [scanning, setScanning] = useState(false);
  const [scanFailed, setScanFailed] = useState(false);
  const [save, setSave] = useState<SaveState>("idle");
  const [picked, setPicked] = useState<Set<string>>(new Set());

  const scan = async () => {
    setScanning(true);
    setScanFailed(false);
    setSave("idle");
    const ranges = splitRanges(rangesText);
    try {
      const answer = sortByAddress(await bridge.surveyScan(ranges));
      setScannedRanges(ranges);
      setRows(answer);
      setPicked(new Set(answer.filter(isPickable).map((row) => row.ip)));
    } catch (error) {
      recordError("survey", error);
      setScanFailed(true);
    } finally {
      setScanning(false);
    }
  };

  const saveToServer = async () => {
    if (!wizard.property || !rows || rows.length === 0) return;
    setSave("saving");
    try {
      await client.createSurvey(
        wizard.property.id,
        { summary: surveySummary(rows), devices: rows },
        crypto.randomUUID(),
      );
      setSave("saved");
    } catch (error) {
      recordError("survey", error);
      setSave("failed");
    }
  };

  const toggle = (ip: string) =>
    setPicked((current) => {
      const next = new Set(current);
      if (!next.delete(ip)) next.add(ip);
      return next;
    });

  const pickable = (rows ?? []).filter(isPickable);
  const pickedCount = pickable.filter((row) => picked.has(row.ip)).length;
  const guideTarget = rows ? guideTargetFor(rows) : null;

  return (
    <div className="flex flex-col gap-4">
      <label className="flex flex-col gap-1">
        <span className="nav-label">{t.survey.ranges}</span>
        <input
          className="input w-full"
          placeholder="192.168.10.0/24"
          autoCapitalize="off"
          autoCorrect="off"
          autoComplete="off"
          spellCheck={false}
          disabled={scanning}
          value={rangesText}
          onChange={(e) => setRangesText(e.target.value)}
        />
        <span className="text-sm text-ink-muted">{t.survey.rangesHelp}</span>
      </label>
      <button type="button" className="btn btn-primary self-start" disabled={scanning} onClick={() => void scan()}>
        {scanning && <Spinner />}
        {scanning ? t.survey.scanning : t.survey.scan}
      </button>
      {scanFailed && (
        <p role="alert" className="text-danger">
          {t.survey.scanFailed}
        </p>
      )}
      {scanning && rows !== null && (
        <p role="status" className="alert alert-info">
          {t.survey.refreshing}
        </p>
      )}
      {rows && rows.length === 0 && (
        <ScanHelpPanel bridge={bridge} title={t.survey.emptyTitle} note={t.survey.emptyBody} ranges={scannedRanges} />
      )}
      {rows && rows.length > 0 && (
        <>
          <dl className="flex flex-wrap gap-2" aria-label={t.survey.total}>
            <div className="badge badge-outline h-auto gap-1 py-1">
              <dt>{t.survey.total}</dt>
              <dd className="font-bold">{rows.length}</dd>
            </div>
            {statusCounts(rows).map(([status, n]) => (
              <div key={status} className="badge badge-outline h-auto gap-1 py-1">
                <dt>{t.survey.status[status]}</dt>
                <dd className="font-bold">{n}</dd>
              </div>
            ))}
          </dl>
          <div className={`overflow-x-auto ${scanning ? "opacity-60" : ""}`} aria-busy={scanning}>
            <table className="table-cards table table-sm">
              <thead>
                <tr>
                  <th>
                    <span className="sr-only">{t.survey.pick}</span>
                  </th>
                  <th>{t.survey.ip}</th>
                  <th>{t.survey.device}</th>
                  <th>{t.survey.os}</th>
                  <th>{t.report.status}</th>
                  <th>{t.survey.app}</th>
                  <th>{t.survey.fixCol}</th>
                </tr>
              </thead>
              <tbody>
                {rows.map((row) => {
                  const texts = surveyTexts(t.survey, row);
                  const device = [row.brand, row.model].filter(Boolean).join(" ") || row.name || "—";
                  return (
                    <tr key={row.ip}>
                      <td data-label={t.survey.pick}>
                        {isPickable(row) && (
                          <input
                            type="checkbox"
                            className="checkbox checkbox-sm"
                            aria-label={`${t.survey.pick} ${row.ip}`}
                            checked={picked.has(row.ip)}
                            onChange={() => toggle(row.ip)}
                          />
                        )}
                      </td>
                      <td data-label={t.survey.ip}>
                        {row.ip}
                        {row.mac && <span className="block text-xs text-ink-muted">{row.mac}</span>}
                      </td>
                      <td data-label={t.survey.device}>
                        {device}
                        {row.android_version && (
                          <span className="block text-xs text-ink-muted">Android {row.android_version}</span>
                        )}
                      </td>
                      <td data-label={t.survey.os}>{row.os}</td>
                      <td data-label={t.report.status}>
                        <span className={`badge h-auto ${BADGE[statusTone(row)]}`}>{texts.label}</span>
                      </td>
                      <td data-label={t.survey.app}>
                        {row.our_app_version ?? "—"}
                        {row.device_owner && <span className="block text-xs">{t.survey.deviceOwner}</span>}
                      </td>
                      <td data-label={t.survey.fixCol} className="text-sm">
                        {texts.fix}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
          {pickable.length === 0 && <p className="text-ink-muted">{t.survey.pickNone}</p>}
          {guideTarget !== null && <DevModeGuideButton target={guideTarget} />}
          {hasRuns(wizard) && <p className="text-sm text-ink-muted">{t.connect.runExists}</p>}
          <div className="flex flex-wrap items-start gap-2">
            <button
              type="button"
              className="btn btn-primary"
              disabled={pickedCount === 0 || hasRuns(wizard)}
              onClick={() => dispatch({ type: "pickFromSurvey", devices: pickedDevices(rows, picked) })}
            >
              {t.survey.pick} ({pickedCount})
            </button>
            <button
              type="button"
              className="btn btn-outline"
              disabled={!wizard.property || save === "saving"}
              onClick={() => void saveToServer()}
            >
              {save === "saving" && <Spinner />}
              {save === "saving" ? t.survey.saving : t.survey.saveCms}
            </button>
            <ExportButton
              bridge={bridge}
              label={t.survey.exportCsv}
              savedText={t.survey.exported}
              failedText={t.survey.exportFailed}
              make={() => ({ fileName: surveyFileName(wizard.property?.name), contents: surveyCsv(rows, t.survey) })}
            />
          </div>
          {save === "saved" && (
            <p role="status" className="text-success">
              {t.survey.saved}
            </p>
          )}
          {save === "failed" && (
            <p role="alert" className="text-danger">
              {t.survey.saveFailed}
            </p>
          )}
        </>
      )}
    </div>
  );
}
