// The frame's start-up work: the session restore and the storage status, in
// that order, and with a restored session the signed-in user and the
// console's code. The page starts it before React renders, so its first
// backend call and the server's round trip do not wait for the first render
// and paint; the frame then takes the same run instead of starting its own.
import type { MeAnswer } from "../api/client";
import type { RestoreAnswer } from "../session/manager";
import { loadConsole } from "./consoleCode";
import type { FrameServices } from "./services";

/** A restored session: the server it belongs to and the request for its user, already sent. */
export interface RestoredStart {
  server: string;
  me: Promise<MeAnswer>;
}

export interface FrameStart {
  restore: Promise<RestoreAnswer>;
  /** Once the restore answered: the restored session, or null when there is none. */
  restored: Promise<RestoredStart | null>;
  /** true when the store says the session will not outlive the program. */
  notPersistent: Promise<boolean>;
  /** Hands over to the frame's own listener; true when the store failed meanwhile. */
  takeStoreFailed(): boolean;
  /** The restore's answer once it has come, else undefined. */
  answered(): RestoreAnswer | undefined;
}

const early = new WeakMap<FrameServices, FrameStart>();

/** Starts the frame's start-up work ahead of the frame; answers the restore's answer. */
export function startFrame(services: FrameServices): Promise<RestoreAnswer> {
  let run = early.get(services);
  if (!run) early.set(services, (run = begin(services)));
  return run.restore;
}

/**
 * The answer of the restore started ahead when it has already come: a frame
 * that mounts after it starts with it instead of the restoring line.
 */
export function restoreAnsweredAhead(services: FrameServices): RestoreAnswer | undefined {
  return early.get(services)?.answered();
}

/** The run started ahead, or a new one when none was; each run is taken once. */
export function takeFrameStart(services: FrameServices): FrameStart {
  const run = early.get(services) ?? begin(services);
  early.delete(services);
  return run;
}

function begin({ session, store, defaultServer, makeClient }: FrameServices): FrameStart {
  // A write that fails during the restore's refresh must still show the
  // banner, even when it happens before the frame listens.
  let storeFailed = false;
  let stop: (() => void) | null = session.subscribe((event) => {
    if (event.type === "store_failed") storeFailed = true;
  });
  let answer: RestoreAnswer | undefined;
  const restore = session.restore().then((value) => (answer = value));
  return {
    restore,
    restored: restore.then((value) => {
      if (value !== "ok") return null;
      void loadConsole().catch(() => undefined); // the console's view reports a load that failed
      const server = session.server ?? defaultServer;
      const me = makeClient(server).me();
      me.catch(() => undefined); // the frame handles the failure when it takes the run
      return { server, me };
    }),
    notPersistent: store
      .status()
      .then((status) => status?.persistent === false)
      .catch(() => false),
    takeStoreFailed() {
      stop?.();
      stop = null;
      return storeFailed;
    },
    answered: () => answer,
  };
}
