// Install mode "One TV": the launcher switch, the installed version against
// the chosen APK, remove, and the install button in the console's footer.
import { ArrowRight, RefreshCw, Trash2 } from "lucide-react";
import { useState } from "react";
import { createPortal } from "react-dom";
import type { ActionOutcome, DeviceOverview } from "../bridge/types";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { ConfirmDialog } from "./ConfirmDialog";
import type { TabContext } from "./context";
import type { HistoryAction } from "./history";
import { OutcomeMessage, type OutcomeValue } from "./OutcomeMessage";
import { releaseVersionText, versionLabel, versionRelation, type VersionRelation } from "./versions";

type Busy = null | "install" | "uninstall" | "launcher";
type DoneKey = NonNullable<NonNullable<OutcomeValue>["done"]>;

const RELATION_BADGE: Record<VersionRelation, string> = {
  tv_newer: "badge-error",
  same: "badge-success",
  update_available: "badge-success badge-outline",
  not_installed: "badge-neutral",
};

export function SinglePanel(ctx: TabContext & { overview: DeviceOverview }) {
  const { t } = useLanguage();
  const { overview, wizard, bridge } = ctx;
  const [busy, setBusy] = useState<Busy>(null);
  const [message, setMessage] = useState<OutcomeValue>(null);
  const [confirmRemove, setConfirmRemove] = useState(false);
  const release = wizard.release;
  const installed = overview.installed;
  const relation = release ? versionRelation(installed, release.version_code) : null;
  const locked = busy !== null;

  const act = async (
    kind: Exclude<Busy, null>,
    action: HistoryAction,
    done: DoneKey,
    call: (serial: string) => Promise<ActionOutcome>,
    version?: string,
  ) => {
    if (busy) return;
    const serial = overview.serial;
    setBusy(kind);
    setMessage(null);
    let outcome: ActionOutcome;
    try {
      outcome = await call(serial);
    } catch {
      outcome = { serial, status: "fail", code: "unknown" };
    }
    ctx.record(action, outcome, outcome.status === "ok" ? version : undefined);
    if (outcome.status === "fail") setMessage({ kind: "error", code: outcome.code, detail: outcome.detail });
    else if (outcome.status === "warn") setMessage({ kind: "ok", code: outcome.code });
    else setMessage({ kind: "ok", done });
    setBusy(null);
    await ctx.refresh();
  };

  const install = () => {
    const apkPath = wizard.apkPath;
    if (!release || !apkPath) return;
    void act(
      "install",
      "install",
      "install",
      (serial) => bridge.installApp(serial, apkPath, release),
      releaseVersionText(release),
    );
  };
  const switchLauncher = (on: boolean) =>
    void act("launcher", on ? "launcher_on" : "launcher_off", on ? "launcher_on" : "launcher_off", (serial) =>
      bridge.setLauncher(serial, on),
    );
  const remove = () => void act("uninstall", "uninstall", "uninstall", (serial) => bridge.uninstallApp(serial));

  const recorded = overview.launcher.recorded;
  const canInstall = Boolean(release && wizard.apkPath) && busy === null;
  const help = wizard.apkPath && relation ? t.ws.help[relation] : t.ws.help.noApk;

  return (
    <div className="flex flex-col gap-4">
      <section className="card border border-line" aria-labelledby="launcher-title">
        <div className="card-body gap-2 p-4">
          <div className="flex items-start gap-3">
            <div className="min-w-0 flex-1">
              <h2 id="launcher-title" className="font-bold">
                {t.ws.launcherTitle}
              </h2>
              <p className="text-sm text-ink-muted">{t.ws.launcherHelp}</p>
            </div>
            <input
              type="checkbox"
              role="switch"
              className="toggle toggle-primary mt-1 shrink-0"
              aria-labelledby="launcher-title"
              checked={overview.launcher.isOurs}
              disabled={locked || !installed}
              onChange={(e) => switchLauncher(e.target.checked)}
            />
          </div>
          {recorded && !overview.launcher.deviceOwner && (
            <p className="break-all text-sm">
              {fillPlaceholders(t.ws.launcherRecorded, { name: recorded.split("/")[0] })}
            </p>
          )}
          {overview.launcher.deviceOwner && <p className="text-sm">{t.ws.launcherOwner}</p>}
        </div>
      </section>

      <section className="card border border-line" aria-labelledby="ontv-title">
        <div className="card-body gap-3 p-4">
          <div className="flex items-center gap-2">
            <h2 id="ontv-title" className="min-w-0 flex-1 break-words font-bold">
              {fillPlaceholders(t.ws.onTv, { name: overview.name })}
            </h2>
            <button
              type="button"
              className="btn btn-ghost btn-sm"
              aria-label={t.ws.refresh}
              title={t.ws.refresh}
              disabled={busy !== null}
              onClick={() => void ctx.refresh()}
            >
              <RefreshCw size={16} aria-hidden="true" />
            </button>
          </div>
          <div className="grid grid-cols-[minmax(0,1fr)_auto_minmax(0,1fr)] items-center gap-2">
            <div className="rounded-box border border-line p-2">
              <p className="nav-label font-semibold text-ink-muted">{t.ws.tvBox}</p>
              {installed ? (
                <>
                  <p className="break-words font-bold">{versionLabel(installed.versionName, installed.versionCode)}</p>
                  <p className="text-sm text-ink-muted">{fillPlaceholders(t.ws.build, { n: installed.versionCode })}</p>
                </>
              ) : (
                <p className="font-bold">{t.ws.notInstalled}</p>
              )}
            </div>
            <ArrowRight size={20} aria-hidden="true" className="rotate-180 text-ink-muted" />
            <div className="rounded-box border border-line p-2">
              <p className="nav-label font-semibold text-ink-muted">{t.ws.apkBox}</p>
              {release ? (
                <>
                  <p className="break-words font-bold">{versionLabel(release.version_name, release.version_code)}</p>
                  <p className="text-sm text-ink-muted">{fillPlaceholders(t.ws.build, { n: release.version_code })}</p>
                </>
              ) : (
                <p className="font-bold">{t.ws.noApk}</p>
              )}
            </div>
          </div>
          {relation && (
            <p className="flex flex-wrap items-center gap-2 text-sm">
              <span className={`badge ${RELATION_BADGE[relation]}`}>{t.ws.rel[relation]}</span>
              <span className="min-w-0">{t.ws.relText[relation]}</span>
            </p>
          )}
          <button
            type="button"
            className="btn btn-outline btn-error self-start"
            disabled={locked || !installed}
            onClick={() => setConfirmRemove(true)}
          >
            {busy === "uninstall" ? <Spinner size="xs" /> : <Trash2 size={16} aria-hidden="true" />}
            {t.ws.uninstall}
          </button>
        </div>
      </section>

      <OutcomeMessage value={message} follow={overview} />

      {confirmRemove && (
        <ConfirmDialog
          title={fillPlaceholders(t.ws.uninstallTitle, { name: overview.name })}
          body={t.ws.uninstallBody}
          confirmLabel={t.ws.uninstallConfirm}
          danger
          onCancel={() => setConfirmRemove(false)}
          onConfirm={() => {
            setConfirmRemove(false);
            remove();
          }}
        />
      )}

      {ctx.footer &&
        createPortal(
          <div className="flex flex-col gap-1 pb-1">
            <button type="button" className="btn btn-primary w-full" disabled={!canInstall} onClick={install}>
              {busy === "install" && <Spinner size="xs" />}
              {busy === "install" ? t.ws.installing : t.ws.install}
            </button>
            <p className="text-center text-sm text-ink-muted">{help}</p>
          </div>,
          ctx.footer,
        )}
    </div>
  );
}
