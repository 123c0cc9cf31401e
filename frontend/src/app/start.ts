// The frame's start-up work: the session restore and the storage status, in
// that order. The page starts it before React renders, so its first backend
// call does not wait for the first render and paint; the frame then takes the
// same run instead of starting its own.
import type { RestoreAnswer } from "../session/manager";
import type { FrameServices } from "./services";

export interface FrameStart {
  restore: Promise<RestoreAnswer>;
  /** true when the store says the session will not outlive the program. */
  notPersistent: Promise<boolean>;
  /** Hands over to the frame's own listener; true when the store failed meanwhile. */
  takeStoreFailed(): boolean;
  /** The restore's answer once it has come, else undefined. */
  answered(): RestoreAnswer | undefined;
}

const early = new WeakMap<FrameServices, FrameStart>();

/** Starts the frame's start-up work ahead of the frame. */
export function startFrame(services: FrameServices): void {
  if (!early.has(services)) early.set(services, begin(services));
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

function begin({ session, store }: FrameServices): FrameStart {
  // A write that fails during the restore's refresh must still show the
  // banner, even when it happens before the frame listens.
  let storeFailed = false;
  let stop: (() => void) | null = session.subscribe((event) => {
    if (event.type === "store_failed") storeFailed = true;
  });
  let answer: RestoreAnswer | undefined;
  return {
    restore: session.restore().then((value) => (answer = value)),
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
