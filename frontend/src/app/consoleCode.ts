// The console's code, loaded on demand: a start with a saved sign-in asks
// for it as soon as the restore found the session, before React is parsed.
// No React here, so the entry script can hold it.
type ConsoleModule = typeof import("../console/DeviceWorkspace");

let loaded: ConsoleModule | undefined;

/** Starts loading the console's code (once; later calls share the load). */
export function loadConsole(): Promise<ConsoleModule> {
  return import("../console/DeviceWorkspace").then((module) => (loaded = module));
}

/** The console's module once it has loaded, else undefined. */
export function consoleLoaded(): ConsoleModule | undefined {
  return loaded;
}
