import { memo, useRef, useState } from "react";
import { wizardDiagnostics } from "../diag/context";
import { CopyDiagnosticsButton } from "../diag/CopyDiagnosticsButton";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import type { DeviceEntry, ProvisionProgressEvent } from "../bridge/types";
import { Spinner } from "../shared/Spinner";
import { AccountsFallbackPanel } from "./AccountsFallbackPanel";
import { appVersionOf } from "./appVersion";
import { runInstall, type LiveEntry } from "./runInstall";
import { connectedDevices, hasRuns, type DeviceRun, type WizardAction, type WizardState } from "./state";
import { StepList } from "./StepList";
import type { StepProps } from "./StepProps";

export const DEFAULT_CONCURRENCY = 4;

/** TVs at once: whole numbers 1 to 8; anything else counts as 1, above 8 as 8. */
export function clampConcurrency(text: string): number {
  const value = Number.parseInt(text, 10);
  if (!Number.isFinite(value) || value < 1) return 1;
  return Math.min(8, value);
}

const showsFallback = (run: DeviceRun, retriedOk: boolean) =>
  run.done &&
  (retriedOk || run.steps.some((s) => s.id === "device_owner" && s.status === "fail" && s.code === "accounts_present"));

export function InstallStep({ wizard, dispatch, bridge, client, journal }: StepProps) {
  const { t } = useLanguage();
  const [concurrencyText, setConcurrencyText] = useState(String(DEFAULT_CONCURRENCY));
  const [live, setLive] = useState<Record<string, LiveEntry>>({});
  const [rerunning, setRerunning] = useState<ReadonlySet<string>>(new Set());
  const [retriedOk, setRetriedOk] = useState<ReadonlySet<string>>(new Set());
  const [batchError, setBatchError] = useState<string | null>(null);
  const started = useRef(false);

  const setLiveEntry = (serial: string, entry: LiveEntry | null) => {
    setLive((current) => {
      if (entry === null) {
        if (!(serial in current)) return current;
        const { [serial]: _gone, ...rest } = current;
        void _gone;
        return rest;
      }
      return { ...current, [serial]: entry };
    });
  };

  const start = async () => {
    const { property, release, apkPath } = wizard;
    if (!property || !release || !apkPath || started.current) return;
    started.current = true;
    setBatchError(null);
    const error = await runInstall(
      {
        bridge,
        client,
        journal,
        dispatch,
        setLive: setLiveEntry,
        newKey: () => crypto.randomUUID(),
        now: () => Date.now(),
      },
      {
        property,
        release,
        apkPath,
        devices: connectedDevices(wizard),
        assignments: wizard.assignments,
        rooms: wizard.rooms,
        concurrency: clampConcurrency(concurrencyText),
      },
    );
    setBatchError(error);
  };

  const runs = wizard.runs;
  // Cards follow the run once it exists; before, the TVs that would take part.
  const cards: Array<[string, DeviceEntry | undefined]> = hasRuns(wizard)
    ? Object.keys(runs).map((serial) => [serial, wizard.devices.find((d) => d.serial === serial)])
    : connectedDevices(wizard).map((device) => [device.serial, device]);

  return (
    <div className="flex flex-col gap-4">
      {!hasRuns(wizard) && (
        <div className="flex flex-wrap items-end gap-2">
          <label className="flex flex-col gap-1">
            <span className="nav-label">{t.install.concurrency}</span>
            <input
              className="input w-24"
              type="number"
              inputMode="numeric"
              min={1}
              max={8}
              step={1}
              value={concurrencyText}
              onChange={(e) => setConcurrencyText(e.target.value)}
              onBlur={() => setConcurrencyText(String(clampConcurrency(concurrencyText)))}
            />
          </label>
          <button type="button" className="btn btn-primary" disabled={!wizard.apkPath} onClick={() => void start()}>
            {t.install.start}
          </button>
        </div>
      )}
      {wizard.installing && (
        <p role="status" className="flex items-center gap-2">
          <Spinner />
          {t.install.running}
        </p>
      )}
      {batchError !== null && !wizard.installing && (
        <p role="alert" className="break-words text-danger">
          {fillPlaceholders(t.install.batchFailed, { error: batchError })}
        </p>
      )}
      <ul className="grid gap-3 md:grid-cols-2">
        {cards.map(([serial, device]) => (
          <DeviceCard
            key={serial}
            serial={serial}
            device={device}
            wizard={wizard}
            run={runs[serial]}
            live={live[serial] ?? null}
            rerun={rerunning.has(serial)}
            retriedOk={retriedOk.has(serial)}
            panel={{
              bridge,
              client,
              dispatch,
              onRetryStart: () => setRerunning((s) => new Set(s).add(serial)),
              onProgress: (event: ProvisionProgressEvent) =>
                setLiveEntry(serial, { step: event.step, command: event.command, since: Date.now() }),
              onRetryEnd: (ok: boolean) => {
                setRerunning((s) => {
                  const next = new Set(s);
                  next.delete(serial);
                  return next;
                });
                if (ok) setRetriedOk((s) => new Set(s).add(serial));
                setLiveEntry(serial, null);
              },
            }}
          />
        ))}
      </ul>
      {hasRuns(wizard) && (
        <CopyDiagnosticsButton
          build={() =>
            wizardDiagnostics({
              step: wizard.step,
              devices: wizard.devices,
              runs: wizard.runs,
              release: wizard.release,
            })
          }
        />
      )}
    </div>
  );
}

interface CardProps {
  serial: string;
  device: DeviceEntry | undefined;
  wizard: WizardState;
  run: DeviceRun | undefined;
  live: LiveEntry | null;
  rerun: boolean;
  retriedOk: boolean;
  panel: {
    bridge: StepProps["bridge"];
    client: StepProps["client"];
    dispatch: (action: WizardAction) => void;
    onRetryStart: () => void;
    onProgress: (event: ProvisionProgressEvent) => void;
    onRetryEnd: (ok: boolean) => void;
  };
}

const DeviceCard = memo(
  function DeviceCard({ serial, device, wizard, run, live, rerun, retriedOk, panel }: CardProps) {
    const { t } = useLanguage();
    const roomNumber = run
      ? run.roomNumber
      : (wizard.rooms.find((r) => r.id === wizard.assignments[serial])?.number ?? "");
    const running = (run !== undefined && !run.done) || rerun;
    return (
      <li className="card border border-line" aria-label={`${roomNumber} ${device?.model || serial}`.trim()}>
        <div className="card-body gap-2 p-4">
          <h2 className="flex flex-wrap items-baseline gap-2">
            <span className="text-lg font-bold">{roomNumber}</span>
            <span className="min-w-0 break-all">{run?.props?.model || device?.model || serial}</span>
          </h2>
          <StepList records={run?.steps ?? []} running={running} live={live} rerun={rerun} />
          {run && (showsFallback(run, retriedOk) || rerun) && (
            <AccountsFallbackPanel
              serial={serial}
              run={run}
              appVersion={wizard.release ? appVersionOf(wizard.release) : null}
              {...panel}
            />
          )}
          {run?.reportSent === false && (
            <p role="alert" className="text-sm text-danger">
              {t.install.reportNotSent}
            </p>
          )}
          {run?.pairingCode && (
            <p>
              {t.install.pairingCode}: <strong className="font-mono">{run.pairingCode}</strong>
            </p>
          )}
        </div>
      </li>
    );
  },
  (a, b) =>
    a.run === b.run &&
    a.live === b.live &&
    a.rerun === b.rerun &&
    a.retriedOk === b.retriedOk &&
    a.device === b.device &&
    a.wizard.release === b.wizard.release &&
    a.wizard.rooms === b.wizard.rooms &&
    a.wizard.assignments === b.wizard.assignments,
);
