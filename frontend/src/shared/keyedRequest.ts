// The one rule for late replies: a read belongs to the key it was made for,
// and its reply counts only while that key is still the view's and the read
// is the newest one made for it. A reply that comes after the key changed,
// after a newer read, or after the view is gone, is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { recordError } from "../diag/errors";

/**
 * `promise`, its failure recorded in the diagnostics' `area` on the way:
 * a failure is worth recording even when its reply no longer counts.
 */
export function recorded<T>(area: string, promise: Promise<T>): Promise<T> {
  return promise.catch((error: unknown) => {
    recordError(area, error);
    throw error;
  });
}

export interface KeyedRequestOptions<K, T> {
  /** Read only when asked (`retry`), not on every new key. */
  lazy?: boolean;
  /** Keep the previous key's answer until the new key's arrives (a failed read leaves nothing to keep). */
  keepPrevious?: boolean;
  /** Called with a reply that counts, before it is shown. */
  onData?: (data: T, key: K) => void;
  /** Called with a failure that counts. */
  onError?: (reason: unknown, key: K) => void;
}

export interface KeyedRequest<T> {
  /** The current key's answer; a failed read again keeps the last one. */
  data: T | null;
  /** What the last read of the current key threw, until a read of it succeeds. */
  error: { reason: unknown } | null;
  /** A read of the current key is on its way. */
  loading: boolean;
  /** Reads the current key again; settles when that read does (never rejects); nothing once the view is gone. */
  retry: () => Promise<void>;
}

interface Shown<K, T> {
  key: K | null;
  data: T | null;
  error: { reason: unknown } | null;
  loading: boolean;
}

/** Reads `load(key)` whenever `key` takes a new value (null reads nothing). */
export function useKeyedRequest<K, T>(
  key: K | null,
  load: (key: K) => Promise<T>,
  options: KeyedRequestOptions<K, T> = {},
): KeyedRequest<T> {
  const [stored, setShown] = useState<Shown<K, T>>(() => ({
    key,
    data: null,
    error: null,
    loading: key !== null && !options.lazy,
  }));
  let shown = stored;
  if (!Object.is(stored.key, key)) {
    // A new key shows at once as being read, before its read starts.
    const kept = options.keepPrevious && key !== null && stored.error === null ? stored.data : null;
    shown = { key, data: kept, error: null, loading: key !== null && !options.lazy };
    setShown(shown);
  }

  // What the last render asked for; the read and its reply use these.
  const latest = useRef({ key, load, options });
  latest.current = { key, load, options };
  // The key whose replies count (boxed: null is a key too), none once the view is gone.
  const current = useRef<{ key: K } | null>(null);
  // The newest read of the current key: only its reply counts.
  const newest = useRef<object | null>(null);

  const read = useCallback((box: { key: K }): Promise<void> => {
    const mine = {};
    newest.current = mine;
    setShown((s) => (Object.is(s.key, box.key) && !s.loading ? { ...s, loading: true } : s));
    const counts = () => newest.current === mine && current.current === box && Object.is(latest.current.key, box.key);
    return new Promise<T>((resolve) => resolve(latest.current.load(box.key))).then(
      (data) => {
        if (!counts()) return;
        latest.current.options.onData?.(data, box.key);
        setShown({ key: box.key, data, error: null, loading: false });
      },
      (reason: unknown) => {
        if (!counts()) return;
        latest.current.options.onError?.(reason, box.key);
        setShown((s) => ({
          key: box.key,
          data: Object.is(s.key, box.key) ? s.data : null,
          error: { reason },
          loading: false,
        }));
      },
    );
  }, []);

  useEffect(() => {
    if (key === null) return;
    const box = { key };
    current.current = box;
    if (!latest.current.options.lazy) void read(box);
    return () => {
      current.current = null;
      newest.current = null;
    };
  }, [key, read]);

  const retry = useCallback(() => (current.current ? read(current.current) : Promise.resolve()), [read]);

  return { data: shown.data, error: shown.error, loading: shown.loading, retry };
}
