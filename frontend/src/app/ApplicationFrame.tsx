import { BookOpen, Languages, LayoutGrid, LogOut, Radar, WifiOff } from "lucide-react";
import { Suspense, useCallback, useEffect, useMemo, useReducer, useRef, useState } from "react";
import { ApiError, UnexpectedAnswerError } from "../api/request";
import type { MeAnswer } from "../api/client";
import { useOperationsRunning } from "../bridge/tracker";
import { useLanguage } from "../i18n/language";
import { Spinner } from "../shared/Spinner";
import { useDevModeGuide } from "../guide/host";
import { pageServices, type FrameServices } from "./services";
import { restoreAnsweredAhead, takeFrameStart, type FrameStart } from "./start";
import { DeviceWorkspace, ProvisioningWizard, ViewLoading } from "./views";
import { loadConsole } from "./consoleCode";
import { SignInStep } from "../wizard/SignInStep";
import { initialWizardState, wizardReducer } from "../wizard/state";
import { initialWorkspaceState, workspaceReducer } from "../console/state";
import { consoleDiagnostics, wizardDiagnostics } from "../diag/context";
import { historyStore } from "../console/history";
import { accountFingerprint, rememberAccount, rememberedAccount } from "../session/account";
import { resumeRuns } from "../wizard/resume";
import { ViewErrorBoundary, type WayBack } from "./ViewErrorBoundary";

export type ConnectionState = "restoring" | "offline" | "ready";
export type SessionNotice = "expired" | "read_failed" | "clear_failed" | null;
/** Why the offline card is shown: the server out of reach, or an answer the page could not use. */
type OfflineCause = "unreachable" | "unexpected";

export function ApplicationFrame({ services = pageServices() }: { services?: FrameServices }) {
  const { session, tracker, bridge, journal, defaultServer, makeClient } = services;
  const { lang, t, setLang } = useLanguage();
  const { openDevModeGuide } = useDevModeGuide();

  const [server, setServer] = useState(defaultServer);
  const [view, setView] = useState<"workspace" | "wizard">("workspace");
  // Nothing stored, and known before the first render: that render is the
  // sign-in form, and the start's restore has nothing left to show.
  const [nothingStored] = useState(() => restoreAnsweredAhead(services) === "none");
  const [connection, setConnection] = useState<ConnectionState>(nothingStored ? "ready" : "restoring");
  const [offlineCause, setOfflineCause] = useState<OfflineCause>("unreachable");
  const [notice, setNotice] = useState<SessionNotice>(null);
  const [expiryPending, setExpiryPending] = useState(false);
  const [banner, setBanner] = useState(false);
  const [wizard, dispatchWizard] = useReducer(wizardReducer, initialWizardState);
  const [workspace, dispatchWorkspace] = useReducer(workspaceReducer, initialWorkspaceState);
  const busy = useOperationsRunning(tracker);

  const signedIn = wizard.step !== "login";
  const consoleShown = signedIn && view === "workspace";
  const client = useMemo(() => makeClient(server), [makeClient, server]);

  // The window and network listeners read the state current when they fire.
  const live = useRef({ signedIn, connection });
  live.current = { signedIn, connection };

  // Once signed in: the runs this account left in the journal are finished off and the newest shown.
  const signedInAs = useCallback(
    (me: MeAnswer, address: string, account: string | null) => {
      journal.owner = { server: address, account };
      dispatchWizard({ type: "loggedIn", me });
      if (journal.ownRuns().length === 0) return;
      setView("wizard");
      void resumeRuns({
        client: makeClient(address),
        journal,
        dispatch: dispatchWizard,
        newKey: () => crypto.randomUUID(),
      });
    },
    [journal, makeClient],
  );

  // The first run comes from the start-up work, which has already asked the
  // server for the user; later ones restore anew.
  const restore = useCallback(
    async (first?: FrameStart) => {
      setConnection("restoring");
      const answer = await (first ? first.restore : session.restore());
      if (answer === "expired") setNotice("expired");
      if (answer === "read_failed") setNotice("read_failed");
      if (answer === "offline") {
        setConnection("offline");
        return;
      }
      if (answer !== "ok") {
        setConnection("ready");
        return;
      }
      const early = first ? await first.restored : null;
      const address = early?.server ?? session.server ?? defaultServer;
      // The console's code loads while the server answers; the console is
      // shown once both are in, so it renders without a loading step.
      const consoleCode = loadConsole().catch(() => undefined);
      try {
        const me = await (early?.me ?? makeClient(address).me());
        await consoleCode;
        setServer(address);
        signedInAs(me, address, rememberedAccount(address));
        setConnection("ready");
      } catch (error) {
        if (error instanceof ApiError && error.code === "SESSION_EXPIRED") {
          setNotice("expired");
          setConnection("ready");
        } else if (error instanceof ApiError && error.status >= 400 && error.status <= 499) {
          await session.signOut();
          setConnection("ready");
        } else {
          setOfflineCause(error instanceof UnexpectedAnswerError ? "unexpected" : "unreachable");
          setConnection("offline");
        }
      }
    },
    [session, makeClient, defaultServer, signedInAs],
  );

  const start = useRef<FrameStart | null>(null);
  useEffect(() => {
    if (start.current) return;
    start.current = takeFrameStart(services);
    if (!nothingStored) void restore(start.current);
    void start.current.notPersistent.then((notPersistent) => {
      if (notPersistent) setBanner(true);
    });
  }, [restore, services, nothingStored]);

  useEffect(() => {
    const stop = session.subscribe((event) => {
      if (event.type === "store_failed") setBanner(true);
      if (event.type === "expired" && live.current.signedIn) setExpiryPending(true);
    });
    if (start.current?.takeStoreFailed()) setBanner(true);
    return stop;
  }, [session]);

  useEffect(() => {
    if (!expiryPending || wizard.installing || busy) return;
    setExpiryPending(false);
    journal.owner = null;
    dispatchWizard({ type: "logout" });
    dispatchWorkspace({ type: "reset" });
    setView("workspace");
    setNotice("expired");
  }, [expiryPending, wizard.installing, busy, journal]);

  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState !== "visible") return;
      if (live.current.signedIn) void session.ensureFresh();
      else if (live.current.connection === "offline") void restore();
    };
    const onOnline = () => {
      if (live.current.connection === "offline") void restore();
    };
    document.addEventListener("visibilitychange", onVisible);
    window.addEventListener("online", onOnline);
    return () => {
      document.removeEventListener("visibilitychange", onVisible);
      window.removeEventListener("online", onOnline);
    };
  }, [session, restore]);

  useEffect(() => {
    if (wizard.devices.length > 0) dispatchWorkspace({ type: "devicesListed", devices: wizard.devices });
  }, [wizard.devices]);

  const signOut = async () => {
    const cleared = await session.signOut();
    journal.owner = null;
    dispatchWizard({ type: "logout" });
    dispatchWorkspace({ type: "reset" });
    setView("workspace");
    setNotice(cleared ? null : "clear_failed");
    setExpiryPending(false);
    setConnection("ready");
  };

  const onOpenWizard = () => {
    if (wizard.step === "report" && wizard.me) dispatchWizard({ type: "loggedIn", me: wizard.me });
    dispatchWizard({ type: "preselectDevices", devices: workspace.devices });
    setView("wizard");
  };

  const onLoggedIn = async (me: MeAnswer, email: string) => {
    setNotice(null);
    // Without a digest (no secure context) the account stays unknown.
    const account = await accountFingerprint(email).catch(() => null);
    if (account) rememberAccount(server, account);
    signedInAs(me, server, account);
  };

  const NOTICES = {
    expired: t.session.expired,
    read_failed: t.session.readFailed,
    clear_failed: t.session.clearFailed,
  };
  const noticeText = notice ? NOTICES[notice] : null;
  const installing = wizard.installing;

  // A view that breaks shows its message in place; the header and these ways back stay.
  const waysBack: WayBack[] = [];
  if (signedIn && view === "wizard" && !installing)
    waysBack.push({ label: t.ws.back, onClick: () => setView("workspace") });
  if (signedIn && !installing) waysBack.push({ label: t.common.logout, onClick: () => void signOut() });
  if (!signedIn) waysBack.push({ label: t.common.retry, onClick: () => void restore() });
  const viewDiagnostics = () =>
    view === "wizard" && signedIn
      ? wizardDiagnostics({ step: wizard.step, devices: wizard.devices, runs: wizard.runs, release: wizard.release })
      : consoleDiagnostics({ devices: workspace.devices, overview: null, history: historyStore.list() });

  return (
    <div className="flex min-h-screen flex-col">
      <header className="navbar sticky top-0 z-10 gap-1 border-b border-line bg-paper px-2">
        <span className="flex-1 whitespace-nowrap font-bold max-sm:text-sm">{t.app}</span>
        <button
          type="button"
          className="btn btn-ghost btn-sm"
          aria-label={t.common.language}
          title={t.common.language}
          onClick={() => setLang(lang === "id" ? "en" : "id")}
        >
          <Languages size={16} aria-hidden="true" />
          <span>{lang.toUpperCase()}</span>
        </button>
        {signedIn && view === "wizard" && (
          <HeaderButton label={t.ws.back} disabled={installing} onClick={() => setView("workspace")}>
            <LayoutGrid size={16} aria-hidden="true" />
          </HeaderButton>
        )}
        {!consoleShown && wizard.property && wizard.step !== "survey" && wizard.step !== "report" && (
          <HeaderButton
            label={t.survey.open}
            disabled={installing}
            onClick={() => dispatchWizard({ type: "openSurvey" })}
          >
            <Radar size={16} aria-hidden="true" />
          </HeaderButton>
        )}
        <HeaderButton label={t.devmode.menu} onClick={() => openDevModeGuide()}>
          <BookOpen size={16} aria-hidden="true" />
        </HeaderButton>
        {(wizard.me || connection === "offline") && (
          <HeaderButton label={t.common.logout} disabled={installing} onClick={signOut}>
            <LogOut size={16} aria-hidden="true" />
          </HeaderButton>
        )}
      </header>

      {banner && (
        <div role="alert" className="alert alert-warning m-2 flex flex-wrap">
          <span className="min-w-0 flex-1">{t.session.notPersistent}</span>
          <button type="button" className="btn btn-sm" onClick={() => setBanner(false)}>
            {t.session.dismiss}
          </button>
        </div>
      )}

      <main className="mx-auto flex w-full max-w-wizard flex-1 flex-col gap-4 p-4">
        <ViewErrorBoundary
          resetKey={`${signedIn}:${view}:${connection}`}
          diagnostics={viewDiagnostics}
          waysBack={waysBack}
        >
          {!signedIn && connection === "restoring" && (
            <p role="status" className="flex items-center gap-2">
              <Spinner />
              {t.session.restoring}
            </p>
          )}
          {!signedIn && connection === "offline" && (
            <div role="alert" className="card border border-line bg-mist">
              <div className="card-body items-center gap-2 p-4 text-center">
                <WifiOff size={32} aria-hidden="true" />
                <h2 className="title">
                  {offlineCause === "unexpected" ? t.session.unexpectedTitle : t.session.offlineTitle}
                </h2>
                <p>{offlineCause === "unexpected" ? t.session.unexpectedBody : t.session.offlineBody}</p>
                <button type="button" className="btn btn-primary w-full" onClick={() => void restore()}>
                  {t.common.retry}
                </button>
              </div>
            </div>
          )}
          {!signedIn && connection === "ready" && (
            <>
              <h1 className="title">{t.steps.login}</h1>
              <SignInStep
                client={client}
                session={session}
                server={server}
                setServer={setServer}
                notice={noticeText}
                onLoggedIn={onLoggedIn}
              />
            </>
          )}
          <Suspense fallback={<ViewLoading />}>
            {consoleShown && (
              <DeviceWorkspace
                bridge={bridge}
                api={client}
                ws={workspace}
                wsDispatch={dispatchWorkspace}
                wizard={wizard}
                dispatch={dispatchWizard}
                onOpenWizard={onOpenWizard}
              />
            )}
            {signedIn && view === "wizard" && (
              <ProvisioningWizard
                wizard={wizard}
                dispatch={dispatchWizard}
                bridge={bridge}
                client={client}
                journal={journal}
              />
            )}
          </Suspense>
        </ViewErrorBoundary>
      </main>
    </div>
  );
}

function HeaderButton(props: { label: string; disabled?: boolean; onClick: () => void; children: React.ReactNode }) {
  return (
    <button
      type="button"
      className="btn btn-ghost btn-sm"
      aria-label={props.label}
      title={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
      <span className="hidden sm:inline">{props.label}</span>
    </button>
  );
}
