// The one call primitive and the event subscription, typed by the tables in
// types.ts. The shell's modules are loaded on first use, so the page starts
// without them.
import type { EventHandler, Unlisten } from "./shell/event";
import type { CallArgs, CommandAnswers, CommandName, EventName } from "./types";

export type { EventHandler, Unlisten };
export type Invoke = <C extends CommandName>(cmd: C, ...args: CallArgs<C>) => Promise<CommandAnswers[C]>;
export type Listen = <E extends EventName>(event: E, handler: EventHandler<E>) => Promise<Unlisten>;

let core: Promise<typeof import("./shell/core")> | undefined;
let events: Promise<typeof import("./shell/event")> | undefined;

export const invoke: Invoke = async (cmd, ...args) => {
  core ??= import("./shell/core");
  const mod = await core;
  return mod.invoke(cmd, ...args);
};

export const listen: Listen = async (event, handler) => {
  events ??= import("./shell/event");
  const mod = await events;
  return mod.listen(event, handler);
};

/** Reads a rejection as the error code views look up. */
export { errorText } from "../shared/errorText";
