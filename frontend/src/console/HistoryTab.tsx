// The history tab: the console's recorded actions, filtered by TV, exported
// as CSV or cleared.
import { Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import type { BackendBridge } from "../bridge/backend";
import { ExportButton } from "../csv/ExportButton";
import { historyFileName } from "../csv/names";
import { useLanguage } from "../i18n/language";
import { codeMessage } from "../i18n/texts";
import { ConfirmDialog } from "./ConfirmDialog";
import type { HistoryEntry, HistoryResult } from "./history";
import { historyCsv, historyFilterOptions } from "./historyView";

const RESULT_BADGE: Record<HistoryResult, string> = {
  ok: "badge-success",
  warn: "badge-neutral",
  failed: "badge-error",
};

/** The entry's time in the reader's zone; a stored time that does not parse is shown as stored. */
function shownTime(format: Intl.DateTimeFormat, at: string): string {
  const time = new Date(at);
  return Number.isNaN(time.getTime()) ? String(at) : format.format(time);
}

export function HistoryTab(props: {
  history: HistoryEntry[];
  onClear: () => void;
  bridge: Pick<BackendBridge, "saveReport">;
}) {
  const { t, lang } = useLanguage();
  const h = t.ws.history;
  const [serial, setSerial] = useState("");
  const [confirmClear, setConfirmClear] = useState(false);
  const options = useMemo(() => historyFilterOptions(props.history), [props.history]);
  const shown = useMemo(
    () => (serial ? props.history.filter((entry) => entry.serial === serial) : props.history),
    [props.history, serial],
  );
  const format = useMemo(
    () => new Intl.DateTimeFormat(lang === "id" ? "id-ID" : "en-GB", { dateStyle: "medium", timeStyle: "short" }),
    [lang],
  );

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-end gap-2">
        <label className="flex min-w-0 flex-1 basis-56 flex-col gap-1">
          <span className="nav-label font-semibold">{h.device}</span>
          <select
            aria-label={h.device}
            className="select w-full"
            value={serial}
            onChange={(e) => setSerial(e.target.value)}
          >
            <option value="">{h.all}</option>
            {options.map((option) => (
              <option key={option.serial} value={option.serial}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <ExportButton
          bridge={props.bridge}
          label={h.export}
          disabled={shown.length === 0}
          savedText={h.exported}
          failedText={h.exportFailed}
          make={() => ({ fileName: historyFileName(), contents: historyCsv(shown, h.actions) })}
        />
        <button
          type="button"
          className="btn btn-outline"
          disabled={props.history.length === 0}
          onClick={() => setConfirmClear(true)}
        >
          <Trash2 size={16} aria-hidden="true" />
          {h.clear}
        </button>
      </div>

      {shown.length === 0 && <p className="text-ink-muted">{h.empty}</p>}
      <ul aria-label={t.ws.nav.history} className="flex flex-col gap-2">
        {shown.map((entry, index) => (
          <li key={entry.id || `entry-${index}`} className="rounded-box border border-line p-3">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-bold">{h.actions[entry.action] ?? entry.action}</span>
              <span className={`badge ${RESULT_BADGE[entry.result] ?? "badge-neutral"}`}>
                {h.results[entry.result] ?? entry.result}
              </span>
            </div>
            <p className="break-words text-sm text-ink-muted">
              {[
                shownTime(format, entry.at),
                entry.deviceName,
                entry.ip,
                ...(entry.version ? [entry.version] : []),
              ].join(" · ")}
            </p>
            {entry.result !== "ok" && entry.code && (
              <p className={`break-words text-sm ${entry.result === "failed" ? "text-danger" : "text-ink-muted"}`}>
                {codeMessage(t.ws, entry.code)}
              </p>
            )}
          </li>
        ))}
      </ul>

      {confirmClear && (
        <ConfirmDialog
          title={h.clearTitle}
          body=""
          confirmLabel={h.clear}
          danger
          onCancel={() => setConfirmClear(false)}
          onConfirm={() => {
            setConfirmClear(false);
            props.onClear();
          }}
        />
      )}
    </div>
  );
}
