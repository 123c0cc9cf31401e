// Install mode "Several TVs": the selection, per-TV results and the batches.
import { useState } from "react";
import { createPortal } from "react-dom";
import type { BatchAction } from "../bridge/types";
import { useLanguage } from "../i18n/language";
import { codeMessage, fillPlaceholders } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { runBatch } from "./batch";
import { ConfirmDialog } from "./ConfirmDialog";
import type { TabContext } from "./context";
import type { HistoryAction } from "./history";
import { isUsable } from "./state";
import { releaseVersionText } from "./versions";

const HISTORY_ACTION: Record<BatchAction["type"], HistoryAction> = {
  install: "install",
  uninstall: "uninstall",
  launcher_on: "launcher_on",
  launcher_off: "launcher_off",
};

export function MultiPanel(ctx: TabContext) {
  const { t } = useLanguage();
  const { ws, wsDispatch, wizard } = ctx;
  const [concurrency, setConcurrency] = useState(4);
  const { running, results } = ws.batch;
  const [confirmRemove, setConfirmRemove] = useState(false);
  const usable = ws.devices.filter(isUsable);
  // A selected TV that went offline stays in the selection and in the count, so it is listed too, with its state.
  const shown = ws.devices.filter((device) => isUsable(device) || ws.selected.includes(device.serial));
  const selected = ws.selected;
  const n = selected.length;
  const chosen = new Set(selected);
  const allSelected = usable.length > 0 && usable.every((device) => chosen.has(device.serial));
  const release = wizard.release;

  // The batch state is the console's: this runs on when the tab is left, and
  // the tab shown again finds it still running.
  const start = async (action: BatchAction) => {
    const serials = [...selected];
    if (serials.length === 0 || running) return;
    wsDispatch({ type: "batchStarted", serials });
    const version = action.type === "install" && release ? releaseVersionText(release) : undefined;
    try {
      await runBatch({
        bridge: ctx.bridge,
        serials,
        action,
        concurrency,
        onOutcome: (outcome) => {
          wsDispatch({ type: "batchOutcome", outcome });
          ctx.record(HISTORY_ACTION[action.type], outcome, outcome.status === "ok" ? version : undefined);
        },
      });
    } finally {
      wsDispatch({ type: "batchFinished" });
    }
    await ctx.refresh();
  };

  const installAll = () => {
    if (!release || !wizard.apkPath) return;
    void start({ type: "install", apkPath: wizard.apkPath, sha256: release.sha256, versionCode: release.version_code });
  };

  const names = selected.map((serial) => {
    const device = ws.devices.find((d) => d.serial === serial);
    return device?.model || serial;
  });
  const footerHelp = !wizard.apkPath ? t.ws.help.noApk : n === 0 ? t.ws.batch.none : names.join(", ");
  const idle = running || n === 0;

  return (
    <section className="card border border-line" aria-labelledby="multi-title">
      <div className="card-body gap-3 p-4">
        <h2 id="multi-title" className="font-bold">
          {t.ws.multi}
        </h2>
        <div className="flex flex-wrap items-center gap-3">
          <label className="flex items-center gap-2">
            <input
              type="checkbox"
              className="checkbox"
              checked={allSelected}
              disabled={running || usable.length === 0}
              onChange={(e) => wsDispatch({ type: "selectAll", on: e.target.checked })}
            />
            <span>{t.ws.batch.selectAll}</span>
          </label>
          <span className="text-sm text-ink-muted" role="status">
            {fillPlaceholders(t.ws.batch.selected, { n })}
          </span>
        </div>
        {shown.length === 0 && <p className="text-ink-muted">{t.ws.noDevice}</p>}
        <ul className="flex flex-col gap-2" aria-label={t.ws.multi}>
          {shown.map((device) => {
            const result = results[device.serial];
            const name = device.model || device.serial;
            return (
              <li key={device.serial} className="flex flex-wrap items-center gap-2 rounded-box border border-line p-2">
                <input
                  type="checkbox"
                  className="checkbox"
                  aria-label={name}
                  checked={chosen.has(device.serial)}
                  disabled={running || !isUsable(device)}
                  onChange={() => wsDispatch({ type: "toggleSelected", serial: device.serial })}
                />
                <span className="min-w-0 flex-1 break-all">
                  <span className="block font-semibold">{name}</span>
                  <span className="block text-sm text-ink-muted">
                    {device.serial}
                    {device.state === "offline" && <span className="text-danger"> · {t.connect.offline}</span>}
                    {device.state === "unauthorized" && (
                      <span className="text-danger"> · {t.connect.unauthorized}</span>
                    )}
                  </span>
                </span>
                {result === "pending" && <Spinner status label={t.ws.batch.pending} />}
                {result && result !== "pending" && (
                  <span className="flex min-w-0 flex-col items-end gap-1">
                    <span className={`badge ${result.status === "fail" ? "badge-error" : "badge-success"}`}>
                      {result.status === "fail" ? t.ws.batch.failed : t.ws.batch.ok}
                    </span>
                    {result.status === "fail" && (
                      <span className="break-words text-right text-sm text-danger">
                        {codeMessage(t.ws, result.code)}
                      </span>
                    )}
                  </span>
                )}
              </li>
            );
          })}
        </ul>
        <label className="flex flex-wrap items-center gap-2">
          <span className="nav-label font-semibold">{t.install.concurrency}</span>
          <select
            aria-label={t.install.concurrency}
            className="select select-sm w-20"
            value={concurrency}
            disabled={running}
            onChange={(e) => setConcurrency(Number(e.target.value))}
          >
            {[1, 2, 3, 4, 5, 6, 7, 8].map((value) => (
              <option key={value} value={value}>
                {value}
              </option>
            ))}
          </select>
        </label>
        <div className="flex flex-wrap gap-2">
          <button type="button" className="btn" disabled={idle} onClick={() => void start({ type: "launcher_on" })}>
            {t.ws.batch.launcherOn}
          </button>
          <button type="button" className="btn" disabled={idle} onClick={() => void start({ type: "launcher_off" })}>
            {t.ws.batch.launcherOff}
          </button>
          <button
            type="button"
            className="btn btn-outline btn-error"
            disabled={idle}
            onClick={() => setConfirmRemove(true)}
          >
            {fillPlaceholders(t.ws.batch.uninstallAll, { n })}
          </button>
        </div>
      </div>

      {confirmRemove && (
        <ConfirmDialog
          title={fillPlaceholders(t.ws.batch.uninstallTitle, { n })}
          body={t.ws.uninstallBody}
          confirmLabel={t.ws.uninstallConfirm}
          danger
          onCancel={() => setConfirmRemove(false)}
          onConfirm={() => {
            setConfirmRemove(false);
            void start({ type: "uninstall" });
          }}
        />
      )}

      {ctx.footer &&
        createPortal(
          <div className="flex flex-col gap-1 pb-1">
            <button
              type="button"
              className="btn btn-primary w-full"
              disabled={idle || !release || !wizard.apkPath}
              onClick={installAll}
            >
              {running && <Spinner size="xs" />}
              {fillPlaceholders(t.ws.batch.installAll, { n })}
            </button>
            <p className="break-words text-center text-sm text-ink-muted">{footerHelp}</p>
          </div>,
          ctx.footer,
        )}
    </section>
  );
}
