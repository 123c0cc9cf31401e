// Plain stand-ins for the sign-in form, the wizard steps and the console until
// their own views take their place in the frame.
import { Loader2 } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { ApiError } from "../api/request";
import type { InstallerApiClient, MeAnswer } from "../api/client";
import type { BackendBridge } from "../bridge/backend";
import { errorText } from "../bridge/ipc";
import { consoleDiagnostics } from "../diag/context";
import { CopyDiagnosticsButton } from "../diag/CopyDiagnosticsButton";
import { recordError } from "../diag/errors";
import { useLanguage } from "../i18n/language";
import { codeMessage } from "../i18n/texts";
import type { SessionManager } from "../session/manager";
import type { WizardState } from "./wizard";
import type { WorkspaceAction, WorkspaceState } from "./workspace";

export function SignInPlaceholder(props: {
  client: InstallerApiClient;
  session: SessionManager;
  server: string;
  setServer: (value: string) => void;
  notice: string | null;
  onLoggedIn: (me: MeAnswer) => void;
}) {
  const { t } = useLanguage();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      const answer = await props.client.login(email, password);
      await props.session.signIn(answer, props.server);
      const me = await props.client.me();
      // Cleared only once the whole sign-in succeeded, so a retry needs no retyping.
      setPassword("");
      props.onLoggedIn(me);
    } catch (failure) {
      if (props.session.current) await props.session.signOut();
      setError(failure instanceof ApiError && failure.status >= 400 && failure.status <= 499 ? t.login.failed : t.login.offline);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="flex flex-col gap-4" onSubmit={submit}>
      <label className="flex flex-col gap-1">
        <span className="nav-label">{t.login.email}</span>
        <input className="input w-full" type="email" autoComplete="username" required value={email} onChange={(e) => setEmail(e.target.value)} />
      </label>
      <label className="flex flex-col gap-1">
        <span className="nav-label">{t.login.password}</span>
        <input className="input w-full" type="password" autoComplete="current-password" required value={password} onChange={(e) => setPassword(e.target.value)} />
      </label>
      <details>
        <summary className="nav-label cursor-pointer">{t.login.server}</summary>
        <input className="input mt-2 w-full" aria-label={t.login.server} value={props.server} onChange={(e) => props.setServer(e.target.value)} />
      </details>
      {error ? (
        <div role="alert" className="alert alert-error">{error}</div>
      ) : (
        props.notice && <div role="status" className="alert alert-info">{props.notice}</div>
      )}
      <p className="text-sm text-ink-muted">{t.login.remember}</p>
      <button type="submit" className="btn btn-primary" disabled={busy}>
        {busy && <Loader2 size={16} className="animate-spin" aria-hidden="true" />}
        {t.login.submit}
      </button>
    </form>
  );
}

export function WizardPlaceholder({ wizard }: { wizard: WizardState }) {
  const { t } = useLanguage();
  return (
    <div className="flex flex-col gap-2" data-testid="wizard-placeholder">
      {wizard.step === "hotel" && wizard.me && (
        <ul className="flex flex-col gap-1">
          {wizard.me.properties.map((property) => (
            <li key={property.id} className="rounded-box border border-line p-2">
              <span className="font-semibold">{property.name}</span>
              <span className="block text-sm text-ink-muted">
                {property.property_type === "hospital" ? t.hotel.hospital : t.hotel.hotel}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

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
