import { useState } from "react";
import type { InstallerApiClient } from "../api/client";
import type { BackendBridge } from "../bridge/backend";
import type { ProvisionProgressEvent, ProvisionStepEvent, StepRecord } from "../bridge/types";
import { recordError } from "../diag/errors";
import { DevModeGuideButton } from "../guide/DevModeGuideButton";
import { useLanguage } from "../i18n/language";
import { Spinner } from "../shared/Spinner";
import { sendReport } from "./runInstall";
import type { DeviceRun, WizardAction } from "./state";

type RetryState = "idle" | "retrying" | "done" | "stillFailing";
type SettingsState = "idle" | "opening" | "opened" | "failed";

/** Guides a factory reset of a TV that still has an account, then retries the device-owner steps. */
export function AccountsFallbackPanel(props: {
  serial: string;
  run: DeviceRun;
  appVersion: string | null;
  bridge: Pick<BackendBridge, "openSettings" | "retryDeviceOwner">;
  client: Pick<InstallerApiClient, "report">;
  dispatch: (action: WizardAction) => void;
  onRetryStart: () => void;
  onProgress: (event: ProvisionProgressEvent) => void;
  onRetryEnd: (ok: boolean) => void;
}) {
  const { t } = useLanguage();
  const f = t.accounts.fallback;
  const [retry, setRetry] = useState<RetryState>("idle");
  const [settings, setSettings] = useState<SettingsState>("idle");
  const { serial, bridge, dispatch } = props;

  const openSettings = async () => {
    setSettings("opening");
    try {
      const outcome = await bridge.openSettings(serial);
      setSettings(outcome?.status === "fail" ? "failed" : "opened");
    } catch (error) {
      recordError("account_settings", error);
      setSettings("failed");
    }
  };

  const checkAgain = async () => {
    setRetry("retrying");
    props.onRetryStart();
    let ok = false;
    try {
      const reply = await bridge.retryDeviceOwner(
        serial,
        (event: ProvisionStepEvent) => dispatch({ type: "stepResult", serial, step: event.step }),
        props.onProgress,
      );
      ok = reply.ok === true;
      dispatch({ type: "retryResult", serial, steps: reply.steps });
      const { deviceId, provisionId } = props.run;
      if (deviceId && provisionId && props.appVersion !== null) {
        const rerun = new Set(reply.steps.map((step) => step.id));
        const records: StepRecord[] = [...props.run.steps.filter((step) => !rerun.has(step.id)), ...reply.steps];
        await sendReport(
          { client: props.client, dispatch, newKey: () => crypto.randomUUID() },
          serial,
          { deviceId, provisionId },
          records,
          props.appVersion,
        );
      }
      setRetry(ok ? "done" : "stillFailing");
    } catch (error) {
      recordError("owner_retry", error);
      setRetry("stillFailing");
    } finally {
      props.onRetryEnd(ok);
    }
  };

  return (
    <section className="flex flex-col gap-2 rounded-box border border-line bg-mist p-3" aria-label={f.title}>
      <h3 className="font-semibold">{f.title}</h3>
      {retry === "done" ? (
        <p role="status" className="text-success">
          {f.done}
        </p>
      ) : (
        <>
          <p className="text-sm">{f.intro}</p>
          <ol className="list-decimal pl-5 text-sm">
            {f.steps.map((step) => (
              <li key={step}>{step}</li>
            ))}
          </ol>
        </>
      )}
      <p className="text-sm text-ink-muted">{f.note}</p>
      {retry !== "done" && (
        <>
          {retry === "stillFailing" && (
            <p role="alert" className="text-sm text-danger">
              {f.stillFailing}
            </p>
          )}
          {settings === "opened" && (
            <p role="status" className="text-sm">
              {f.opened}
            </p>
          )}
          {settings === "failed" && (
            <p role="alert" className="text-sm text-danger">
              {f.openFailed}
            </p>
          )}
          <div className="flex flex-wrap gap-2">
            <button
              type="button"
              className="btn btn-outline btn-sm"
              disabled={settings === "opening" || retry === "retrying"}
              onClick={() => void openSettings()}
            >
              {settings === "opening" && <Spinner />}
              {f.openSettings}
            </button>
            <button
              type="button"
              className="btn btn-primary btn-sm"
              disabled={retry === "retrying"}
              onClick={() => void checkAgain()}
            >
              {retry === "retrying" && <Spinner />}
              {retry === "retrying" ? f.retrying : f.retry}
            </button>
          </div>
          <DevModeGuideButton />
        </>
      )}
    </section>
  );
}
