// The modal dialog that pairs a TV by its wireless-debugging code, finds its
// connect port, opens port 5555 and waits while the TV asks to allow debugging.
import { Check, Circle, Tv } from "lucide-react";
import { useCallback, useEffect, useId, useReducer, useRef, type FormEvent, type RefObject } from "react";
import type { DeviceEntry } from "../bridge/types";
import { useDevModeGuide } from "../guide/host";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { authRetryFlow, pairFlow, wirelessConnectFlow, type FlowProgress, type PairingBridge } from "./flows";
import {
  entryMark,
  initialPairingState,
  pairingReducer,
  progressEntries,
  secondsLeft,
  type PairingPhase,
  type PairingResult,
} from "./state";
import { isPairingCode, parsePairingTarget } from "./target";

/** The opener's handle: the dialog element and the modal show. */
export function usePairingDialog() {
  const ref = useRef<HTMLDialogElement>(null);
  const open = useCallback(() => {
    const dialog = ref.current;
    if (dialog && !dialog.open) dialog.showModal();
  }, []);
  return { ref, open };
}

const FIELD_PROPS = { autoCapitalize: "off", autoCorrect: "off", autoComplete: "off", spellCheck: false } as const;

export function PairingDialog(props: {
  dialogRef: RefObject<HTMLDialogElement | null>;
  bridge: PairingBridge;
  defaultIp: string;
  onConnected: (device: DeviceEntry) => void;
  onProvision?: () => void;
}) {
  const { t } = useLanguage();
  const p = t.pairing;
  const { openDevModeGuide } = useDevModeGuide();
  const [state, dispatch] = useReducer(pairingReducer, props.defaultIp, (ip: string) =>
    initialPairingState(ip, Date.now()),
  );
  const titleId = useId();
  const running = useRef(false);
  const onConnected = useRef(props.onConnected);
  onConnected.current = props.onConnected;
  const busy = state.phase !== null;

  useEffect(() => {
    dispatch({ type: "defaultIp", ip: props.defaultIp });
  }, [props.defaultIp]);

  // While a flow runs, Escape is swallowed wherever the focus is, and a close
  // forced all the same reopens the dialog on the running flow's progress.
  useEffect(() => {
    if (!busy) return;
    const swallowEscape = (event: KeyboardEvent) => {
      if (event.key === "Escape" && props.dialogRef.current?.open) event.preventDefault();
    };
    document.addEventListener("keydown", swallowEscape, true);
    return () => document.removeEventListener("keydown", swallowEscape, true);
  }, [busy, props.dialogRef]);

  const counting = state.phase === "auth" && state.authDeadline !== null;
  useEffect(() => {
    if (!counting) return;
    const timer = window.setInterval(() => dispatch({ type: "tick", now: Date.now() }), 1000);
    return () => window.clearInterval(timer);
  }, [counting]);

  /** Runs one flow at a time; its result is handled even after the dialog closed. */
  const run = async (first: PairingPhase, flow: (progress: FlowProgress) => Promise<PairingResult>) => {
    if (running.current) return;
    running.current = true;
    dispatch({ type: "begin", phase: first });
    const progress: FlowProgress = {
      phase: (phase) => dispatch({ type: "progress", phase, now: Date.now() }),
      stage: (phase, waitSecs) => dispatch({ type: "progress", phase, waitSecs, now: Date.now() }),
    };
    let result: PairingResult;
    try {
      result = await flow(progress);
    } finally {
      running.current = false;
    }
    dispatch({ type: "result", result });
    if (result.kind === "connected") onConnected.current(result.device);
  };

  const pairTarget = parsePairingTarget(state.pairTarget);
  const connectTarget = parsePairingTarget(state.connectTarget);

  const submitPair = (event: FormEvent) => {
    event.preventDefault();
    if (!pairTarget) {
      dispatch({ type: "invalidTarget" });
      return;
    }
    if (!isPairingCode(state.code)) return;
    const code = state.code;
    void run("pairing", (progress) => pairFlow(props.bridge, pairTarget, code, progress));
  };

  const submitConnect = (event: FormEvent) => {
    event.preventDefault();
    if (!connectTarget) {
      dispatch({ type: "invalidTarget" });
      return;
    }
    const paired = state.step.kind === "connect" && state.step.paired;
    void run("opening", (progress) =>
      wirelessConnectFlow(props.bridge, connectTarget.ip, connectTarget.port, paired, progress),
    );
  };

  const retryAuth = () => {
    if (state.step.kind !== "auth") return;
    const ip = state.step.ip;
    void run("connecting", (progress) => authRetryFlow(props.bridge, ip, progress));
  };

  const close = () => props.dialogRef.current?.close();

  const title =
    state.step.kind === "done"
      ? fillPlaceholders(p.doneTitle, { serial: state.step.device.serial })
      : state.step.kind === "auth"
        ? p.authTitle
        : state.step.kind === "connect"
          ? p.connectTitle
          : p.title;
  const errorLine = state.error && (
    <p role="alert" className="text-sm text-danger">
      {p.errors[state.error]}
    </p>
  );
  const left = secondsLeft(state);

  return (
    <dialog
      ref={props.dialogRef}
      className="modal"
      aria-labelledby={titleId}
      onCancel={(event) => {
        if (busy || running.current) event.preventDefault();
      }}
      onClose={(event) => {
        const dialog = event.currentTarget;
        if (running.current) {
          if (dialog.isConnected) dialog.showModal();
          return;
        }
        dispatch({ type: "closed" });
      }}
    >
      <div className="modal-box flex max-h-[90vh] w-[calc(100vw-2rem)] max-w-lg flex-col gap-4 overflow-y-auto p-4">
        <h2 id={titleId} className="title break-words">
          {title}
        </h2>

        {busy && (
          <ol role="status" aria-live="polite" className="flex flex-col gap-2">
            {progressEntries(state.step, state.phase).map((entry) => {
              const mark = entryMark(entry, state.phase);
              return (
                <li
                  key={entry}
                  className={`flex items-start gap-2 ${mark === "later" ? "text-ink-muted" : ""} ${entry === "auth" ? "font-bold" : ""}`}
                  aria-current={mark === "current" ? "step" : undefined}
                >
                  <span className="mt-0.5 shrink-0" aria-hidden="true">
                    {mark === "done" ? (
                      <Check size={16} className="text-success" />
                    ) : mark === "current" ? (
                      <Spinner size="xs" />
                    ) : (
                      <Circle size={16} />
                    )}
                  </span>
                  <span className="min-w-0">{p.stages[entry]}</span>
                </li>
              );
            })}
            {counting && (
              <li className="flex flex-col gap-1">
                <progress className="progress progress-primary w-full" max={state.authTotal} value={left} />
                <span className="text-sm">{fillPlaceholders(p.authWaiting, { s: left })}</span>
              </li>
            )}
          </ol>
        )}

        {!busy && state.step.kind === "pair" && (
          <form className="flex flex-col gap-3" onSubmit={submitPair}>
            <p className="text-sm text-ink-muted">{p.intro}</p>
            <div className="flex flex-col gap-1">
              <label className="flex flex-col gap-1">
                <span className="nav-label font-semibold">{p.pairTarget}</span>
                <input
                  className="input w-full"
                  placeholder="192.168.1.7:37145"
                  aria-describedby={`${titleId}-help`}
                  value={state.pairTarget}
                  onChange={(e) => dispatch({ type: "pairTarget", text: e.target.value })}
                  {...FIELD_PROPS}
                />
              </label>
              <span id={`${titleId}-help`} className="text-sm text-ink-muted">
                {p.pairTargetHelp}
              </span>
            </div>
            <label className="flex flex-col gap-1">
              <span className="nav-label font-semibold">{p.code}</span>
              <input
                className="input w-full tracking-widest"
                inputMode="numeric"
                value={state.code}
                onChange={(e) => dispatch({ type: "code", text: e.target.value })}
                {...FIELD_PROPS}
              />
            </label>
            {errorLine}
            <button type="submit" className="btn btn-primary" disabled={!pairTarget || !isPairingCode(state.code)}>
              {p.submit}
            </button>
            <button
              type="button"
              className="btn btn-link h-auto min-h-0 self-start px-0 text-left"
              onClick={() => dispatch({ type: "toConnect" })}
            >
              {p.alreadyPaired}
            </button>
          </form>
        )}

        {!busy && state.step.kind === "connect" && (
          <form className="flex flex-col gap-3" onSubmit={submitConnect}>
            <p className="text-sm text-ink-muted">{state.step.paired ? p.connectIntroPaired : p.connectIntro}</p>
            <label className="flex flex-col gap-1">
              <span className="nav-label font-semibold">{p.connectTarget}</span>
              <input
                className="input w-full"
                placeholder="192.168.1.7:41234"
                value={state.connectTarget}
                onChange={(e) => dispatch({ type: "connectTarget", text: e.target.value })}
                {...FIELD_PROPS}
              />
            </label>
            {errorLine}
            <button type="submit" className="btn btn-primary" disabled={!connectTarget}>
              {p.connect}
            </button>
            <button
              type="button"
              className="btn btn-link h-auto min-h-0 self-start px-0 text-left"
              onClick={() => dispatch({ type: "toPair" })}
            >
              {p.backToCode}
            </button>
          </form>
        )}

        {!busy && state.step.kind === "auth" && (
          <div className="flex flex-col gap-3">
            <p>{p.authBody}</p>
            <p className="text-sm text-ink-muted">{p.authHelp}</p>
            {errorLine}
            <button type="button" className="btn btn-primary" onClick={retryAuth}>
              {p.retry}
            </button>
            <button
              type="button"
              className="btn btn-link h-auto min-h-0 self-start px-0 text-left"
              onClick={() => dispatch({ type: "toPair" })}
            >
              {p.backToCode}
            </button>
          </div>
        )}

        {state.step.kind === "done" && (
          <div className="flex items-start gap-3">
            <Tv size={32} aria-hidden="true" className="shrink-0 text-success" />
            <div className="min-w-0 break-words">
              <p className="font-semibold">{state.step.device.model || state.step.device.serial}</p>
              <p className="text-sm text-ink-muted">{state.step.device.serial}</p>
              <p className="mt-2">{p.doneBody}</p>
            </div>
          </div>
        )}

        <div className="flex flex-wrap justify-end gap-2">
          {state.step.kind !== "done" ? (
            <>
              <button
                type="button"
                className="btn btn-ghost h-auto min-h-10"
                disabled={busy}
                onClick={() => {
                  close();
                  openDevModeGuide("wireless");
                }}
              >
                {p.guide}
              </button>
              <button type="button" className="btn" disabled={busy} onClick={close}>
                {t.common.cancel}
              </button>
            </>
          ) : (
            <>
              <button type="button" className={props.onProvision ? "btn" : "btn btn-primary"} onClick={close}>
                {p.done}
              </button>
              {props.onProvision && (
                <button
                  type="button"
                  className="btn btn-primary h-auto min-h-10"
                  onClick={() => {
                    close();
                    props.onProvision?.();
                  }}
                >
                  {p.provision}
                </button>
              )}
            </>
          )}
        </div>
      </div>
    </dialog>
  );
}
