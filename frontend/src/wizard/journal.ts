// The install step's journal: what a run has done so far, kept in the web
// view's local storage so that neither a session that ends nor a program that
// dies in the middle of a batch loses a TV's registration, its steps or its
// report. Each change is written at once, before the request it describes.
// It holds no token, password or activation code.
import type { Property } from "../api/client";
import { stripBase } from "../api/request";
import { PROVISION_STEP_IDS, type DeviceProps, type ReleaseRecord, type StepRecord } from "../bridge/types";
import { pageStorage, type StorageLike } from "../shared/pageStorage";

export const JOURNAL_KEY = "tarsel.install-journal.v1";

/** Who a run belongs to: the server and a fingerprint of the account signed in to it. */
export interface JournalOwner {
  server: string;
  account: string | null;
}

export interface JournalTv {
  serial: string;
  roomId: string | null;
  roomNumber: string;
  /** The registration was sent and its answer is not kept yet. */
  registering: boolean;
  registration: { deviceId: string; provisionId: string } | null;
  steps: StepRecord[];
  props: DeviceProps | null;
  done: boolean;
  /** The report's idempotency key, noted before it is first sent, and whether the server took it. */
  report: { key: string; sent: boolean } | null;
}

export interface JournalRun extends JournalOwner {
  v: 1;
  id: string;
  startedAt: number;
  property: Property;
  release: Pick<ReleaseRecord, "version_code" | "version_name">;
  /** The run reached its end in the page (reports may still be due). */
  finished: boolean;
  tvs: JournalTv[];
}

/** Every step a TV's card and the report show, in their order. */
export const JOURNAL_STEP_IDS = PROVISION_STEP_IDS;
export const INTERRUPTED_CODE = "interrupted";
export const INTERRUPTED_DETAIL = "the run was interrupted";

export const sameServer = (a: string, b: string) => stripBase(a) === stripBase(b);
/**
 * A run belongs to the account signed in now when server and account match.
 * An unknown account (a sign-in kept from before accounts were noted) only
 * matches a run made while it was unknown too: that is the same sign-in.
 */
export const ownedBy = (run: JournalOwner, owner: JournalOwner) =>
  run.account === owner.account && sameServer(run.server, owner.server);

export function newTv(serial: string, roomId: string | null, roomNumber: string): JournalTv {
  return {
    serial,
    roomId,
    roomNumber,
    registering: false,
    registration: null,
    steps: [],
    props: null,
    done: false,
    report: null,
  };
}

export function withTv(run: JournalRun, serial: string, change: (tv: JournalTv) => JournalTv): JournalRun {
  return { ...run, tvs: run.tvs.map((tv) => (tv.serial === serial ? change(tv) : tv)) };
}

/**
 * A step record as the journal keeps it: without the command line (the launch
 * command carries the activation code) and with the TV's own secrets taken
 * out of its detail.
 */
export function journalRecord(record: StepRecord, secrets: readonly string[]): StepRecord {
  const { command: _command, ...kept } = record;
  void _command;
  if (kept.detail) {
    for (const secret of secrets) if (secret) kept.detail = kept.detail.split(secret).join("<redacted>");
  }
  return kept;
}

export function withStep(tv: JournalTv, record: StepRecord): JournalTv {
  return { ...tv, steps: [...tv.steps.filter((step) => step.id !== record.id), record] };
}

/** A registered TV whose latest report the server has not taken. */
export const reportDue = (tv: JournalTv) => tv.registration !== null && !tv.report?.sent;

/** Finished, and nothing left for the server. */
export const settled = (run: JournalRun) => run.finished && !run.tvs.some(reportDue);

/**
 * A run that did not reach its end, as far as it is known: every step a TV
 * had not finished is failed as interrupted, and the run counts as finished.
 * A run that had ended is returned as it is.
 */
export function sealInterrupted(run: JournalRun): JournalRun {
  if (run.finished) return run;
  const tvs = run.tvs.map((tv) => {
    if (tv.done) return tv;
    const known = new Set(tv.steps.map((step) => step.id));
    const missing = JOURNAL_STEP_IDS.filter((id) => !known.has(id)).map((id): StepRecord => ({
      id,
      status: "fail",
      code: INTERRUPTED_CODE,
      detail: INTERRUPTED_DETAIL,
      duration_ms: 0,
    }));
    return { ...tv, registering: false, steps: [...tv.steps, ...missing], done: true };
  });
  return { ...run, finished: true, tvs };
}

/** The TVs of a run that an interruption cut off. */
export const interruptedSerials = (run: JournalRun) =>
  run.tvs.filter((tv) => tv.steps.some((step) => step.code === INTERRUPTED_CODE)).map((tv) => tv.serial);

const isRun = (item: unknown): item is JournalRun =>
  typeof item === "object" && item !== null && (item as JournalRun).v === 1 && Array.isArray((item as JournalRun).tvs);

/** The stored runs; anything missing or unreadable reads as none. */
export function readJournal(storage: StorageLike | null): JournalRun[] {
  try {
    const text = storage?.getItem(JOURNAL_KEY);
    if (!text) return [];
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter(isRun) : [];
  } catch {
    return [];
  }
}

/** The page's one journal; it always reads storage afresh, so two views never overwrite each other. */
export class InstallJournal {
  /** Who is signed in now; runs started meanwhile belong to them. */
  owner: JournalOwner | null = null;

  constructor(private readonly storage: () => StorageLike | null = pageStorage) {}

  runs(): JournalRun[] {
    return readJournal(this.reachable());
  }

  /** The runs of the account signed in now, oldest first. */
  ownRuns(): JournalRun[] {
    const owner = this.owner;
    return owner ? this.runs().filter((run) => ownedBy(run, owner)) : [];
  }

  /** Writes the run in place of its earlier state; a settled run is dropped. Answers whether storage took it. */
  save(run: JournalRun): boolean {
    const others = this.runs().filter((item) => item.id !== run.id);
    return this.write(settled(run) ? others : [...others, run]);
  }

  private write(runs: JournalRun[]): boolean {
    try {
      const storage = this.reachable();
      if (!storage) return false;
      if (runs.length === 0) storage.removeItem(JOURNAL_KEY);
      else storage.setItem(JOURNAL_KEY, JSON.stringify(runs));
      return true;
    } catch {
      return false;
    }
  }

  private reachable(): StorageLike | null {
    try {
      return this.storage();
    } catch {
      return null;
    }
  }
}

export const installJournal = new InstallJournal();
