import { useRef } from "react";
import { BodyKeyedIdempotency, type AppEntry } from "../api/client";
import { ApiError } from "../api/request";
import { recordError } from "../diag/errors";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { recorded, useKeyedRequest } from "../shared/keyedRequest";
import { useReveal } from "../shared/reveal";
import { successfulDeviceIds } from "./state";
import type { StepProps } from "./StepProps";

/** An app's size: one decimal below 10 MB, whole megabytes above. */
export function appSize(bytes: number): string {
  const mb = bytes / 1_000_000;
  return `${bytes < 10_000_000 ? mb.toFixed(1) : Math.round(mb)} MB`;
}

export function AppsStep({ wizard, dispatch, client }: StepProps) {
  const { t } = useLanguage();
  // Lives as long as the step: a retry of an unchanged body reuses its key.
  const keys = useRef(new BodyKeyedIdempotency());
  const propertyId = wizard.property?.id ?? null;
  const loaded = wizard.apps !== null;
  const deviceIds = successfulDeviceIds(wizard);
  const queue = wizard.appsQueue;
  const frozen = queue.status === "sending" || queue.status === "done";
  const revealQueued = useReveal<HTMLParagraphElement>(queue.status === "done" ? queue : null);
  const revealFailed = useReveal<HTMLDivElement>(queue.status === "failed" ? queue : null);

  // The property's apps are asked for once while they are not known.
  const appList = useKeyedRequest(loaded ? null : propertyId, (id) => recorded("apps", client.apps(id)), {
    onData: ({ apps }) => dispatch({ type: "appsLoaded", apps: apps ?? [] }),
  });
  const loadFailed = appList.error !== null;

  const sendQueue = async () => {
    if (!wizard.property) return;
    const body = {
      property_id: wizard.property.id,
      device_ids: deviceIds,
      packages: wizard.selectedApps,
      install_now: wizard.installNow,
    };
    const key = keys.current.keyFor(body);
    dispatch({ type: "appsSending" });
    try {
      const answer = await client.queueApps(body, key);
      const byDevice: Record<string, string[]> = {};
      for (const device of answer?.devices ?? [])
        byDevice[device.device_id] = (device.queued ?? []).map((q) => q.package);
      dispatch({ type: "appsQueued", byDevice });
    } catch (error) {
      recordError("apps", error);
      dispatch({
        type: "appsFailed",
        error: error instanceof ApiError && error.code === "APP_NOT_AVAILABLE" ? "notAvailable" : "queueFailed",
      });
    }
  };

  const apps = wizard.apps;
  const allSelected =
    apps !== null && apps.length > 0 && apps.every((app) => wizard.selectedApps.includes(app.package));

  return (
    <div className="flex flex-col gap-4">
      <p>{t.apps.intro}</p>
      {loadFailed && (
        <p role="alert" className="text-danger">
          {t.apps.loadFailed}
        </p>
      )}
      {deviceIds.length === 0 && <p className="text-ink-muted">{t.apps.noDevices}</p>}
      {apps === null && !loadFailed && (
        <p role="status" className="flex items-center gap-2">
          <Spinner />
          {t.common.loading}
        </p>
      )}
      {apps !== null && apps.length === 0 && <p className="text-ink-muted">{t.apps.empty}</p>}
      {apps !== null && apps.length > 0 && (
        <>
          <label className="flex items-center gap-2">
            <input
              type="checkbox"
              className="checkbox"
              checked={allSelected}
              disabled={frozen}
              onChange={() => dispatch({ type: "selectAllApps", on: !allSelected })}
            />
            <span>{t.apps.selectAll}</span>
          </label>
          <ul className="flex flex-col gap-2">
            {apps.map((app: AppEntry) => (
              <li key={app.package} className="rounded-box border border-line p-2">
                <label className="flex items-start gap-2">
                  <input
                    type="checkbox"
                    className="checkbox mt-1"
                    checked={wizard.selectedApps.includes(app.package)}
                    disabled={frozen}
                    onChange={() => dispatch({ type: "toggleApp", pkg: app.package })}
                  />
                  <span className="flex min-w-0 flex-col">
                    <span className="break-words font-semibold">{app.name}</span>
                    <span className="text-sm text-ink-muted">
                      {app.version_name ?? app.version_code} · {appSize(app.size_bytes)}
                      {app.targeted && ` · ${t.apps.targeted}`}
                    </span>
                  </span>
                </label>
              </li>
            ))}
          </ul>
          <label className="flex items-start gap-2">
            <input
              type="checkbox"
              className="toggle mt-1"
              checked={wizard.installNow}
              disabled={frozen}
              onChange={(e) => dispatch({ type: "setInstallNow", on: e.target.checked })}
            />
            <span className="flex min-w-0 flex-col">
              <span>{t.apps.installNow}</span>
              <span className="text-sm text-ink-muted">{t.apps.installNowHelp}</span>
            </span>
          </label>
          <button
            type="button"
            className="btn btn-primary self-start"
            disabled={frozen || deviceIds.length === 0 || wizard.selectedApps.length === 0}
            onClick={() => void sendQueue()}
          >
            {queue.status === "sending" && <Spinner />}
            {fillPlaceholders(t.apps.queue, { n: deviceIds.length })}
          </button>
        </>
      )}
      {queue.status === "done" && (
        <p ref={revealQueued} role="status" className="text-success">
          {fillPlaceholders(t.apps.queued, { n: Object.keys(queue.byDevice).length })}
        </p>
      )}
      {queue.status === "failed" && (
        <div ref={revealFailed} role="alert" className="flex flex-col gap-1">
          <p className="text-danger">{t.apps[queue.error ?? "queueFailed"]}</p>
          <p className="text-sm">{t.apps.failedHelp}</p>
        </div>
      )}
    </div>
  );
}
