// The one call primitive and the event subscription. The shell's modules are
// loaded on first use, so the page starts without them.
import type { EventHandler, Unlisten } from "./shell/event";

export type { EventHandler, Unlisten };
export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
export type Listen = (event: string, handler: EventHandler) => Promise<Unlisten>;

let core: Promise<typeof import("./shell/core")> | undefined;
let events: Promise<typeof import("./shell/event")> | undefined;

export const invoke: Invoke = async <T>(cmd: string, args?: Record<string, unknown>) => {
  core ??= import("./shell/core");
  const mod = await core;
  return mod.invoke<T>(cmd, args);
};

export const listen: Listen = async (event, handler) => {
  events ??= import("./shell/event");
  const mod = await events;
  return mod.listen(event, handler);
};

/** Reads a rejection as the error code views look up. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return "";
}
