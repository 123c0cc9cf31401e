import { CheckCircle2, XCircle } from "lucide-react";
import { reportCsv } from "../csv/documents";
import { ExportButton } from "../csv/ExportButton";
import { reportFileName } from "../csv/names";
import { wizardDiagnostics } from "../diag/context";
import { CopyDiagnosticsButton } from "../diag/CopyDiagnosticsButton";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { buildReportRows } from "./reportRows";
import type { StepProps } from "./StepProps";

export function ReportStep({ wizard, dispatch, bridge }: StepProps) {
  const { t } = useLanguage();
  const rows = buildReportRows(wizard, t);
  const ok = rows.filter((row) => row.result === "ok").length;
  const interrupted = (wizard.recovered?.interrupted ?? []).map((serial) => {
    const run = wizard.runs[serial];
    const name = run?.props?.model || serial;
    return run?.roomNumber ? `${run.roomNumber} (${name})` : name;
  });

  return (
    <div className="flex flex-col gap-4">
      {interrupted.length > 0 && (
        <p role="alert" className="alert alert-warning break-words">
          {fillPlaceholders(t.report.interrupted, { tvs: interrupted.join(", ") })}
        </p>
      )}
      <dl className="flex flex-wrap gap-4">
        <div className="flex items-baseline gap-2">
          <dt className="order-2">{t.report.ok}</dt>
          <dd className="order-1 text-2xl font-bold text-success">{ok}</dd>
        </div>
        <div className="flex items-baseline gap-2">
          <dt className="order-2">{t.report.failed}</dt>
          <dd className="order-1 text-2xl font-bold text-danger">{rows.length - ok}</dd>
        </div>
      </dl>
      <div className="overflow-x-auto">
        <table className="table-cards table table-sm">
          <thead>
            <tr>
              <th>{t.report.room}</th>
              <th>{t.rooms.tv}</th>
              <th>{t.report.status}</th>
              <th>{t.report.apps}</th>
              <th>{t.report.hint}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.serial}>
                <td data-label={t.report.room} className="font-bold">
                  {row.room}
                </td>
                <td data-label={t.rooms.tv}>
                  {row.model}
                  <span className="block text-xs text-ink-muted">{row.serial}</span>
                </td>
                <td data-label={t.report.status}>
                  {row.result === "ok" ? (
                    <CheckCircle2 size={18} className="text-success" aria-label={t.report.ok} />
                  ) : (
                    <XCircle size={18} className="text-danger" aria-label={t.report.failed} />
                  )}
                </td>
                <td data-label={t.report.apps} className={row.appsQueued === t.report.appsFailed ? "text-danger" : ""}>
                  {row.appsQueued || t.report.appsNone}
                </td>
                <td data-label={t.report.hint} className="text-sm">
                  {row.hint}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="flex flex-wrap items-start gap-2">
        <ExportButton
          bridge={bridge}
          label={t.report.export}
          savedText={t.report.exported}
          failedText={t.report.exportFailed}
          make={() => ({ fileName: reportFileName(wizard.property?.name), contents: reportCsv(rows) })}
        />
        <button
          type="button"
          className="btn btn-primary"
          onClick={() => wizard.me && dispatch({ type: "loggedIn", me: wizard.me })}
        >
          {t.report.again}
        </button>
      </div>
      <CopyDiagnosticsButton
        build={() =>
          wizardDiagnostics({
            step: wizard.step,
            // A run recovered from the journal has its TVs in its runs alone.
            devices: wizard.recovered ? Object.keys(wizard.runs).map((serial) => ({ serial })) : wizard.devices,
            runs: wizard.runs,
            release: wizard.release ?? wizard.recovered?.release ?? null,
          })
        }
      />
    </div>
  );
}
