import { invoke as shellInvoke, type Invoke } from "../bridge/ipc";
import type { SecureStatus } from "../bridge/types";

export type StorageStatus = SecureStatus;

export interface SessionStore {
  get(): Promise<string | null>;
  set(text: string): Promise<void>;
  clear(): Promise<void>;
  status(): Promise<StorageStatus>;
}

/** The session record in the backend's secure storage. */
export function createSessionStore(invoke: Invoke = shellInvoke): SessionStore {
  return {
    async get() {
      const value = await invoke("secure_get");
      return typeof value === "string" ? value : null;
    },
    async set(text) {
      await invoke("secure_set", { value: text });
    },
    async clear() {
      await invoke("secure_clear");
    },
    status: () => invoke("secure_status"),
  };
}
