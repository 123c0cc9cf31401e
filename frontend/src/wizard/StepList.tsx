import { AlertTriangle, CheckCircle2, Circle, MinusCircle, XCircle } from "lucide-react";
import { Fragment, useEffect, useState } from "react";
import { PROVISION_STEP_IDS, type StepRecord } from "../bridge/types";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders, hintCode, liveCommandText, type TextDictionary } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import type { LiveEntry } from "./runInstall";

export const SHOWN_STEP_IDS = PROVISION_STEP_IDS;

function StatusIcon({ status }: { status: string }) {
  switch (status) {
    case "ok":
      return <CheckCircle2 size={16} aria-hidden="true" className="shrink-0 text-success" />;
    case "warn":
      return <AlertTriangle size={16} aria-hidden="true" className="shrink-0" />;
    case "fail":
      return <XCircle size={16} aria-hidden="true" className="shrink-0 text-danger" />;
    default:
      return <MinusCircle size={16} aria-hidden="true" className="shrink-0 text-ink-muted" />;
  }
}

/** The hint under a step, with the command of a time-out in code style. */
export function StepHint({ record, stepName, t }: { record: StepRecord; stepName: string; t: TextDictionary }) {
  const code = hintCode(record);
  if (!code) return null;
  const tone = record.status === "fail" ? "text-danger" : "text-ink-muted";
  if (code === "timeout" && record.command) {
    const secs = record.timeout_secs ?? Math.round(record.duration_ms / 1000);
    const [before, after] = fillPlaceholders(t.install.timeout, { step: stepName, secs }).split("{cmd}");
    return (
      <p className={`text-sm ${tone}`}>
        {before}
        <code>{record.command}</code>
        {after}
      </p>
    );
  }
  return <p className={`text-sm ${tone}`}>{t.hints[code]}</p>;
}

/**
 * Whole seconds since a live entry arrived, refreshed every second; mounted
 * afresh for each entry, so its timer starts with the entry.
 */
function LiveSeconds({ since }: { since: number }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  return <>{Math.max(0, Math.floor((now - since) / 1000))}</>;
}

export function StepList(props: {
  records: readonly StepRecord[];
  running: boolean;
  live: LiveEntry | null;
  rerun: boolean;
}) {
  const { t } = useLanguage();
  const byId = new Map(props.records.map((record) => [record.id, record]));
  const live = props.running && props.live && (props.rerun || !byId.has(props.live.step)) ? props.live : null;

  return (
    <ol className="flex flex-col gap-1">
      {SHOWN_STEP_IDS.map((id) => {
        const record = byId.get(id);
        const name = t.stepNames[id];
        const isLive = live?.step === id;
        const text = isLive ? liveCommandText(t.accounts, live.command) : undefined;
        return (
          <li key={id} className="flex flex-col">
            <span className="flex items-center gap-2">
              {record ? (
                <StatusIcon status={record.status} />
              ) : props.running && (!live || isLive) ? (
                <Spinner />
              ) : (
                <Circle size={16} aria-hidden="true" className="shrink-0 text-ink-muted" />
              )}
              <span>{name}</span>
            </span>
            {isLive && (
              <p role="status" className="pl-6 text-sm text-ink-muted break-words">
                {name} · {text && <Fragment>{text} · </Fragment>}
                <code>{live.command}</code> · <LiveSeconds key={live.since} since={live.since} /> {t.install.seconds}
              </p>
            )}
            {record && (
              <div className="pl-6">
                <StepHint record={record} stepName={name} t={t} />
              </div>
            )}
          </li>
        );
      })}
    </ol>
  );
}
