import type { SessionStore, StorageStatus } from "../../src/session/store";

/** An in-memory secure store with switchable failures. */
export class FakeStore implements SessionStore {
  value: string | null = null;
  sets: string[] = [];
  clears = 0;
  /** true fails reads with "read_failed"; a text fails them with that code. */
  failGet: boolean | string = false;
  failClear = false;
  /** "too_large" above this many bytes; null for no limit. */
  limit: number | null = null;
  failSet: string | null = null;
  statusValue: StorageStatus = { persistent: true, backend: "secret-service", reason: null };

  async get() {
    if (this.failGet) throw this.failGet === true ? "read_failed" : this.failGet;
    return this.value;
  }
  async set(text: string) {
    this.sets.push(text);
    if (this.failSet) throw this.failSet;
    if (this.limit !== null && new TextEncoder().encode(text).length > this.limit) throw "too_large";
    this.value = text;
  }
  async clear() {
    this.clears += 1;
    if (this.failClear) throw "clear_failed";
    this.value = null;
  }
  async status() {
    return this.statusValue;
  }
}
