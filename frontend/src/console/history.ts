// The console's action history in the web view's local storage. One store for
// the whole page holds the current list, so every outcome lands in it exactly
// once, also when a batch delivers many outcomes at once or the console was
// left while the batch ran.
import { useSyncExternalStore } from "react";
import { pageStorage, type StorageLike } from "../shared/pageStorage";

export const HISTORY_KEY = "tarsel.history.v1";
export const HISTORY_LIMIT = 500;

export const HISTORY_ACTIONS = [
  "install",
  "uninstall",
  "launcher_on",
  "launcher_off",
  "reboot",
  "open_app",
  "force_stop",
  "clear_cache",
] as const;
export type HistoryAction = (typeof HISTORY_ACTIONS)[number];
export type HistoryResult = "ok" | "warn" | "failed";

export interface HistoryEntry {
  id: string;
  at: string;
  serial: string;
  deviceName: string;
  ip: string;
  action: HistoryAction;
  result: HistoryResult;
  code?: string;
  version?: string;
}

const isRecord = (item: unknown) => typeof item === "object" && item !== null && !Array.isArray(item);

/**
 * The stored list; anything missing, unreadable or not an array reads as
 * empty. Stored items that are not records at all are left out, as the views
 * read fields of every item.
 */
export function readHistory(storage: StorageLike | null): HistoryEntry[] {
  try {
    const text = storage?.getItem(HISTORY_KEY);
    if (!text) return [];
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value.filter(isRecord) as HistoryEntry[]) : [];
  } catch {
    return [];
  }
}

export function newEntryId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `${Date.now()}-${Math.random()}`;
}

export class HistoryStore {
  private current: HistoryEntry[] | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly storage: () => StorageLike | null = pageStorage) {}

  /** The current list, newest first; read from storage on first use. */
  list(): HistoryEntry[] {
    this.current ??= readHistory(this.reachable());
    return this.current;
  }

  /** Puts the entry in front of the current list (at most 500 kept) and writes it; a failing write is ignored. */
  add(entry: HistoryEntry): HistoryEntry[] {
    this.current = [entry, ...this.list()].slice(0, HISTORY_LIMIT);
    try {
      this.reachable()?.setItem(HISTORY_KEY, JSON.stringify(this.current));
    } catch {
      // Full or unreachable storage: the entry stays in memory for this page.
    }
    this.notify();
    return this.current;
  }

  clear(): HistoryEntry[] {
    this.current = [];
    try {
      this.reachable()?.removeItem(HISTORY_KEY);
    } catch {
      // Nothing more to do.
    }
    this.notify();
    return this.current;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private reachable(): StorageLike | null {
    try {
      return this.storage();
    } catch {
      return null;
    }
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

export const historyStore = new HistoryStore();

export function useHistory(store: HistoryStore = historyStore): HistoryEntry[] {
  return useSyncExternalStore(
    (onChange) => store.subscribe(onChange),
    () => store.list(),
    () => store.list(),
  );
}
