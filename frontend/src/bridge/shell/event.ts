// The shell's event module: subscribe to a named backend event and cancel it.
import type { EventName, EventPayloads } from "../types";
import { invoke } from "./core";

/** Takes the payload as the event table types it. */
export type EventHandler<E extends EventName> = (payload: EventPayloads[E]) => void;
export type Unlisten = () => void;

interface EventSink {
  deliver(id: number, name: string, payload: unknown): void;
}

declare global {
  interface Window {
    __tarselEvents?: EventSink;
  }
}

const subscriptions = new Map<number, { name: string; handler: (payload: unknown) => void }>();

function installSink(): void {
  if (window.__tarselEvents) return;
  const sink: EventSink = {
    deliver(id, name, payload) {
      const entry = subscriptions.get(Number(id));
      if (!entry || entry.name !== name) return;
      try {
        entry.handler(payload);
      } catch (error) {
        // A failing handler must not break delivery to the others.
        queueMicrotask(() => {
          throw error;
        });
      }
    },
  };
  Object.defineProperty(window, "__tarselEvents", { value: sink, configurable: false, writable: false });
}

export async function listen<E extends EventName>(name: E, handler: EventHandler<E>): Promise<Unlisten> {
  installSink();
  const id = await invoke("event_listen", { event: name });
  if (typeof id !== "number") throw "invalid subscription";
  // The shell delivers the payload the backend sent under this name.
  subscriptions.set(id, { name, handler: handler as (payload: unknown) => void });
  return () => {
    if (!subscriptions.delete(id)) return;
    invoke("event_unlisten", { event: name, id }).catch(() => undefined);
  };
}
