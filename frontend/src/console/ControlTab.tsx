// The control tab: restart, open, force stop and clear the launcher app's
// cache; a screenshot; the TV's device information.
import { Camera, Eraser, Play, Power, RefreshCw, Square, type LucideIcon } from "lucide-react";
import { useState } from "react";
import type { ControlAction, DeviceDetails } from "../bridge/types";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { useKeyedRequest } from "../shared/keyedRequest";
import { ConfirmDialog } from "./ConfirmDialog";
import type { TabContext } from "./context";
import { DeviceOverviewCard } from "./DeviceOverviewCard";
import { formatStorageSize } from "./format";
import { OutcomeMessage, type OutcomeValue } from "./OutcomeMessage";

type Busy = null | "info" | "shot" | ControlAction;

const CONTROLS: Array<{
  action: ControlAction;
  icon: LucideIcon;
  label: "reboot" | "openApp" | "forceStop" | "clearCache";
}> = [
  { action: "reboot", icon: Power, label: "reboot" },
  { action: "open_app", icon: Play, label: "openApp" },
  { action: "force_stop", icon: Square, label: "forceStop" },
  { action: "clear_cache", icon: Eraser, label: "clearCache" },
];

export function ControlTab(ctx: TabContext) {
  const { t } = useLanguage();
  const c = t.ws.control;
  const serial = ctx.overview?.serial ?? null;
  const name = ctx.overview?.name ?? "";
  const [running, setRunning] = useState<ControlAction | null>(null);
  const [message, setMessage] = useState<OutcomeValue>(null);
  const [confirmReboot, setConfirmReboot] = useState(false);
  // The information is read for each TV whose overview arrives; a screenshot
  // or information that arrives after another TV's overview belongs to the
  // previous TV and is dropped.
  const info = useKeyedRequest(serial, (target) => ctx.bridge.details(target));
  const details: DeviceDetails | null = info.error ? null : info.data;
  const shot = useKeyedRequest(serial, (target) => ctx.bridge.screenshot(target), {
    lazy: true,
    onError: () => setMessage({ kind: "error", code: "unknown" }),
  });
  const screenshot = shot.data;
  const busy: Busy = running ?? (shot.loading ? "shot" : info.loading ? "info" : null);

  const runControl = async (action: ControlAction) => {
    if (!serial || busy) return;
    setRunning(action);
    setMessage(null);
    let outcome;
    try {
      outcome = await ctx.bridge.control(serial, action);
    } catch {
      outcome = { serial, status: "fail" as const, code: "unknown" };
    }
    ctx.record(action, outcome);
    setMessage(
      outcome.status === "fail"
        ? { kind: "error", code: outcome.code, detail: outcome.detail }
        : { kind: "ok", done: "control" },
    );
    setRunning(null);
  };

  const takeScreenshot = () => {
    if (!serial || busy) return;
    setMessage(null);
    void shot.retry();
  };

  const disabled = !serial || busy !== null;
  const spinnerOr = (mark: Busy, Icon: LucideIcon) =>
    busy === mark ? <Spinner size="xs" /> : <Icon size={16} aria-hidden="true" />;
  const unreadable = c.unreadable;
  const storage =
    details && details.storageFreeBytes !== null && details.storageTotalBytes !== null
      ? fillPlaceholders(c.storageOf, {
          free: formatStorageSize(details.storageFreeBytes),
          total: formatStorageSize(details.storageTotalBytes),
        })
      : unreadable;

  return (
    <div className="flex flex-col gap-4">
      <DeviceOverviewCard
        overview={ctx.overview}
        status={ctx.overviewStatus}
        activeName={ctx.activeName}
        onConnect={() => ctx.wsDispatch({ type: "tab", tab: "tv" })}
      />

      <section className="card border border-line" aria-labelledby="control-device">
        <div className="card-body gap-3 p-4">
          <h2 id="control-device" className="font-bold">
            {c.device}
          </h2>
          <div className="grid grid-cols-2 gap-2">
            {CONTROLS.map(({ action, icon, label }) => (
              <button
                key={action}
                type="button"
                className="btn h-auto min-h-12 min-w-0 whitespace-normal py-2"
                disabled={disabled}
                onClick={() => (action === "reboot" ? setConfirmReboot(true) : void runControl(action))}
              >
                {spinnerOr(action, icon)}
                {c[label]}
              </button>
            ))}
          </div>
          <p className="text-sm text-ink-muted">{c.clearCacheHelp}</p>
          <OutcomeMessage value={message} />
        </div>
      </section>

      <section className="card border border-line" aria-labelledby="control-screenshot">
        <div className="card-body gap-3 p-4">
          <h2 id="control-screenshot" className="font-bold">
            {c.screenshot}
          </h2>
          <button type="button" className="btn self-start" disabled={disabled} onClick={takeScreenshot}>
            {spinnerOr("shot", Camera)}
            {c.takeScreenshot}
          </button>
          {screenshot && (
            <img
              className="w-full rounded-box border border-line"
              src={`data:image/png;base64,${screenshot}`}
              alt={fillPlaceholders(c.screenshotAlt, { name })}
            />
          )}
        </div>
      </section>

      <section className="card border border-line" aria-labelledby="control-info">
        <div className="card-body gap-3 p-4">
          <div className="flex items-center gap-2">
            <h2 id="control-info" className="min-w-0 flex-1 font-bold">
              {c.info}
            </h2>
            <button
              type="button"
              className="btn btn-ghost btn-sm"
              aria-label={t.ws.refresh}
              title={t.ws.refresh}
              disabled={disabled}
              onClick={() => void info.retry()}
            >
              {spinnerOr("info", RefreshCw)}
            </button>
          </div>
          {details && (
            <dl className="grid grid-cols-[auto_minmax(0,1fr)] gap-x-4 gap-y-1">
              <dt className="text-ink-muted">{c.model}</dt>
              <dd className="break-words">{[details.manufacturer, details.model].filter(Boolean).join(" ")}</dd>
              <dt className="text-ink-muted">{c.android}</dt>
              <dd>
                {details.androidVersion} (SDK {details.sdk})
              </dd>
              <dt className="text-ink-muted">{c.storage}</dt>
              <dd>{storage}</dd>
              <dt className="text-ink-muted">{c.ip}</dt>
              <dd className="break-all">{details.ip || unreadable}</dd>
              <dt className="text-ink-muted">{c.mac}</dt>
              <dd className="break-all font-mono">{details.mac || unreadable}</dd>
            </dl>
          )}
        </div>
      </section>

      {confirmReboot && (
        <ConfirmDialog
          title={fillPlaceholders(c.rebootTitle, { name })}
          body={c.rebootBody}
          confirmLabel={c.reboot}
          onCancel={() => setConfirmReboot(false)}
          onConfirm={() => {
            setConfirmReboot(false);
            void runControl("reboot");
          }}
        />
      )}
    </div>
  );
}
