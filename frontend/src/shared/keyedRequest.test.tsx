import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useKeyedRequest, type KeyedRequestOptions } from "./keyedRequest";

// One step of a script: render with a key, settle the n-th read (counted
// from 0 over the whole script), read again, or leave.
type Step =
  { key: string | null } | { resolve: number; with: string } | { reject: number } | { retry: true } | { unmount: true };

interface Case {
  name: string;
  options?: KeyedRequestOptions<string, string>;
  steps: Step[];
  /** The keys read, in order. */
  reads: string[];
  /** What the view shows at the end (before an unmount). */
  data: string | null;
  failed: boolean;
  loading: boolean;
  /** The replies handed to onData / onError. */
  taken: string[];
}

const cases: Case[] = [
  {
    name: "shows the current key's reply",
    steps: [{ key: "a" }, { resolve: 0, with: "A" }],
    reads: ["a"],
    data: "A",
    failed: false,
    loading: false,
    taken: ["A for a"],
  },
  {
    name: "drops a reply for a key that is no longer current",
    steps: [{ key: "a" }, { key: "b" }, { resolve: 0, with: "A" }],
    reads: ["a", "b"],
    data: null,
    failed: false,
    loading: true,
    taken: [],
  },
  {
    name: "takes the new key's reply whichever comes first",
    steps: [{ key: "a" }, { key: "b" }, { resolve: 1, with: "B" }, { resolve: 0, with: "A" }],
    reads: ["a", "b"],
    data: "B",
    failed: false,
    loading: false,
    taken: ["B for b"],
  },
  {
    name: "drops a failure for a key that is no longer current",
    steps: [{ key: "a" }, { key: "b" }, { reject: 0 }],
    reads: ["a", "b"],
    data: null,
    failed: false,
    loading: true,
    taken: [],
  },
  {
    name: "drops every reply once the view is gone, and reads nothing more",
    steps: [{ key: "a" }, { unmount: true }, { resolve: 0, with: "A" }, { retry: true }],
    reads: ["a"],
    data: null,
    failed: false,
    loading: true,
    taken: [],
  },
  {
    name: "of two reads of one key only the newer counts",
    steps: [{ key: "a" }, { retry: true }, { resolve: 1, with: "A2" }, { resolve: 0, with: "A1" }],
    reads: ["a", "a"],
    data: "A2",
    failed: false,
    loading: false,
    taken: ["A2 for a"],
  },
  {
    name: "a failure keeps the last answer; a retry that succeeds clears it",
    steps: [{ key: "a" }, { resolve: 0, with: "A1" }, { retry: true }, { reject: 1 }],
    reads: ["a", "a"],
    data: "A1",
    failed: true,
    loading: false,
    taken: ["A1 for a", "failed for a"],
  },
  {
    name: "a retry after a failure shows the read and then its reply",
    steps: [{ key: "a" }, { reject: 0 }, { retry: true }, { resolve: 1, with: "A" }],
    reads: ["a", "a"],
    data: "A",
    failed: false,
    loading: false,
    taken: ["failed for a", "A for a"],
  },
  {
    name: "a new key starts without the old key's answer or failure",
    steps: [{ key: "a" }, { reject: 0 }, { key: "b" }],
    reads: ["a", "b"],
    data: null,
    failed: false,
    loading: true,
    taken: ["failed for a"],
  },
  {
    name: "keepPrevious: the old answer stays while the new key is read",
    options: { keepPrevious: true },
    steps: [{ key: "a" }, { resolve: 0, with: "A" }, { key: "b" }],
    reads: ["a", "b"],
    data: "A",
    failed: false,
    loading: true,
    taken: ["A for a"],
  },
  {
    name: "keepPrevious: nothing is kept after a failed read, nor for no key",
    options: { keepPrevious: true },
    steps: [{ key: "a" }, { resolve: 0, with: "A" }, { retry: true }, { reject: 1 }, { key: "b" }],
    reads: ["a", "a", "b"],
    data: null,
    failed: false,
    loading: true,
    taken: ["A for a", "failed for a"],
  },
  {
    name: "no key reads nothing and shows nothing",
    options: { keepPrevious: true },
    steps: [{ key: "a" }, { resolve: 0, with: "A" }, { key: null }, { retry: true }],
    reads: ["a"],
    data: null,
    failed: false,
    loading: false,
    taken: ["A for a"],
  },
  {
    name: "lazy: reads only when asked, and a new key clears the answer",
    options: { lazy: true },
    steps: [{ key: "a" }, { retry: true }, { resolve: 0, with: "A" }, { key: "b" }],
    reads: ["a"],
    data: null,
    failed: false,
    loading: false,
    taken: ["A for a"],
  },
  {
    name: "lazy: a read made for the old key is dropped",
    options: { lazy: true },
    steps: [{ key: "a" }, { retry: true }, { key: "b" }, { retry: true }, { resolve: 0, with: "A" }],
    reads: ["a", "b"],
    data: null,
    failed: false,
    loading: true,
    taken: [],
  },
];

describe("useKeyedRequest", () => {
  it.each(cases)("$name", async ({ options, steps, reads, data, failed, loading, taken }) => {
    const made: Array<{ key: string; resolve: (v: string) => void; reject: (e: unknown) => void }> = [];
    const handed: string[] = [];
    const load = (key: string) =>
      new Promise<string>((resolve, reject) => {
        made.push({ key, resolve, reject });
      });
    const withCallbacks: KeyedRequestOptions<string, string> = {
      ...options,
      onData: (value, key) => handed.push(`${value} for ${key}`),
      onError: (_reason, key) => handed.push(`failed for ${key}`),
    };
    const first = steps[0] as { key: string | null };
    const view = renderHook(({ key }) => useKeyedRequest(key, load, withCallbacks), {
      initialProps: { key: first.key },
    });
    let last = view.result.current;
    let gone = false;
    for (const step of steps.slice(1)) {
      await act(async () => {
        if ("key" in step) view.rerender({ key: step.key });
        else if ("resolve" in step) made[step.resolve].resolve(step.with);
        else if ("reject" in step) made[step.reject].reject("offline");
        else if ("retry" in step) void view.result.current.retry();
        else {
          last = view.result.current;
          gone = true;
          view.unmount();
        }
      });
      if (!gone) last = view.result.current;
    }
    expect(made.map((read) => read.key)).toEqual(reads);
    expect({ data: last.data, failed: last.error !== null, loading: last.loading }).toEqual({ data, failed, loading });
    expect(handed).toEqual(taken);
  });

  it("settles a retry when its read does, and takes a load that throws as a failure", async () => {
    let calls = 0;
    const view = renderHook(() =>
      useKeyedRequest("a", () => {
        calls++;
        if (calls === 1) throw "refused";
        return Promise.resolve("A");
      }),
    );
    await act(async () => {});
    expect(view.result.current.error).toEqual({ reason: "refused" });
    await act(() => view.result.current.retry());
    expect(view.result.current).toMatchObject({ data: "A", error: null, loading: false });
  });
});
