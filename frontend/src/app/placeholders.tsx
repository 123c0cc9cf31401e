// A plain stand-in for the console until its own view takes its place in the frame.
import { useEffect, useState } from "react";
import type { BackendBridge } from "../bridge/backend";
import { errorText } from "../bridge/ipc";
import { consoleDiagnostics } from "../diag/context";
import { CopyDiagnosticsButton } from "../diag/CopyDiagnosticsButton";
import { recordError } from "../diag/errors";
import { useLanguage } from "../i18n/language";
import { codeMessage } from "../i18n/texts";
import type { WorkspaceAction, WorkspaceState } from "./workspace";

export function ConsolePlaceholder(props: {
  bridge: BackendBridge;
  workspace: WorkspaceState;
  dispatch: (action: WorkspaceAction) => void;
  onOpenWizard: () => void;
  busy: boolean;
}) {
  const { t } = useLanguage();
  const { bridge, dispatch } = props;
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    bridge
      .list()
      .then((devices) => {
        if (live && Array.isArray(devices)) dispatch({ type: "devicesListed", devices });
      })
      .catch((error) => recordError("adb", error));
    return () => {
      live = false;
    };
  }, [bridge, dispatch]);

  const launcherOn = async (serial: string) => {
    setMessage(null);
    try {
      const outcome = await bridge.setLauncher(serial, true);
      if (outcome?.status === "fail") {
        recordError("launcher_on", `${outcome.code || "unknown"}${outcome.detail ? `: ${outcome.detail}` : ""}`);
        setMessage(codeMessage(t.ws, outcome.code));
      } else setMessage(t.ws.done.launcher_on);
    } catch (error) {
      recordError("launcher_on", errorText(error) || "unknown");
      setMessage(codeMessage(t.ws, "unknown"));
    }
  };

  return (
    <div className="flex flex-col gap-4" data-testid="console-placeholder">
      <section className="card border border-line">
        <div className="card-body gap-2 p-4">
          <h2 className="font-semibold">{t.ws.tv.provisioning}</h2>
          <p className="text-sm text-ink-muted">{t.ws.tv.provisioningHelp}</p>
          <button type="button" className="btn btn-primary self-start" onClick={props.onOpenWizard}>
            {t.ws.tv.provisioning}
          </button>
        </div>
      </section>
      <section className="flex flex-col gap-2">
        <h2 className="font-semibold">
          {t.ws.tv.connected} ({props.workspace.devices.length})
        </h2>
        {props.workspace.devices.length === 0 && <p className="text-ink-muted">{t.ws.noDevice}</p>}
        <ul className="flex flex-col gap-2">
          {props.workspace.devices.map((device) => (
            <li key={device.serial} className="flex flex-wrap items-center justify-between gap-2 rounded-box border border-line p-2">
              <span className="min-w-0 break-all">
                <span className="block font-semibold">{device.model || device.serial}</span>
                <span className="block text-sm text-ink-muted">{device.serial}</span>
              </span>
              <button type="button" className="btn btn-sm" disabled={props.busy || device.state !== "device"} onClick={() => launcherOn(device.serial)}>
                {t.ws.batch.launcherOn}
              </button>
            </li>
          ))}
        </ul>
        {message && <p role="status">{message}</p>}
      </section>
      <details className="self-start">
        <summary className="btn btn-ghost btn-sm">{t.diag.more}</summary>
        <div className="pt-2">
          <CopyDiagnosticsButton
            build={() => consoleDiagnostics({ devices: props.workspace.devices, overview: null, history: [] })}
          />
        </div>
      </details>
    </div>
  );
}
