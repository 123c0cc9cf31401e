import { useSyncExternalStore } from "react";

/** Counts the running operations that change TVs. */
export class OperationTracker {
  private count = 0;
  private listeners = new Set<() => void>();

  get running(): boolean {
    return this.count > 0;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  async track<T>(operation: () => Promise<T>): Promise<T> {
    this.count += 1;
    this.notify();
    try {
      return await operation();
    } finally {
      this.count = Math.max(0, this.count - 1);
      this.notify();
    }
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

export const operationTracker = new OperationTracker();

/** Re-renders on every change of the tracker's count. */
export function useOperationsRunning(tracker: OperationTracker = operationTracker): boolean {
  return useSyncExternalStore(
    (onChange) => tracker.subscribe(onChange),
    () => tracker.running,
    () => tracker.running,
  );
}
