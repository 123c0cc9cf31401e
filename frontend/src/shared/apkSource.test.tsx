import { act, renderHook } from "@testing-library/react";
import { useReducer } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Property, Room } from "../api/client";
import type { ReleaseRecord } from "../bridge/types";
import { clearRecentErrors, recentErrors } from "../diag/errors";
import { useApkSource, type ApkSource, type ApkSourceAction, type ApkSourceFailure } from "./apkSource";

const property = (id: string): Property => ({ id, name: `Hotel ${id}`, property_type: "" });
const release = (id: string): ReleaseRecord => ({
  version_code: 1,
  version_name: id,
  url: `https://files.test/${id}.apk`,
  sha256: "0".repeat(64),
  size_bytes: 1,
  channel: "stable",
});

// The wizard's rule for these actions: another property drops the release and the APK.
function reduce(state: ApkSource, action: ApkSourceAction): ApkSource {
  if (action.type === "selectRelease") return { ...state, release: action.release };
  if (action.type === "apkReady") return { ...state, apkPath: action.path };
  const same = state.property?.id === action.property.id;
  return same ? { ...state, property: action.property } : { property: action.property, release: null, apkPath: null };
}

// Choose a property, settle the n-th request (counted over the whole script), retry, download.
type Step = { choose: string } | { settle: number; ok: boolean } | { retry: true } | { download: true };

interface Case {
  name: string;
  askRelease: boolean;
  start: ApkSource;
  steps: Step[];
  /** Every request made, in order: "rooms A", "release A", "apk A". */
  requests: string[];
  end: { property: string | null; release: string | null; apkPath: string | null; failure: ApkSourceFailure | null };
  recorded: string[];
}

const chosen = (id: string, known: string | null = null): ApkSource => ({
  property: property(id),
  release: known ? release(known) : null,
  apkPath: null,
});
const none: ApkSource = { property: null, release: null, apkPath: null };

const cases: Case[] = [
  {
    name: "asks for the chosen property's release and takes it",
    askRelease: true,
    start: chosen("A"),
    steps: [{ settle: 0, ok: true }],
    requests: ["release A"],
    end: { property: "A", release: "A", apkPath: null, failure: null },
    recorded: [],
  },
  {
    name: "asks for no release where the view does not show it",
    askRelease: false,
    start: chosen("A"),
    steps: [],
    requests: [],
    end: { property: "A", release: null, apkPath: null, failure: null },
    recorded: [],
  },
  {
    name: "a failed release waits for Retry, which asks again",
    askRelease: true,
    start: chosen("A"),
    steps: [{ settle: 0, ok: false }, { retry: true }, { settle: 1, ok: true }],
    requests: ["release A", "release A"],
    end: { property: "A", release: "A", apkPath: null, failure: null },
    recorded: ["release"],
  },
  {
    name: "choosing reads the rooms, then the new property's release",
    askRelease: true,
    start: chosen("A", "A"),
    steps: [{ choose: "B" }, { settle: 0, ok: true }, { settle: 1, ok: true }],
    requests: ["rooms B", "release B"],
    end: { property: "B", release: "B", apkPath: null, failure: null },
    recorded: [],
  },
  {
    name: "only the property chosen last is taken, whichever rooms reply comes first",
    askRelease: false,
    start: none,
    steps: [{ choose: "A" }, { choose: "B" }, { settle: 1, ok: true }, { settle: 0, ok: true }],
    requests: ["rooms A", "rooms B"],
    end: { property: "B", release: null, apkPath: null, failure: null },
    recorded: [],
  },
  {
    name: "a late release of the property left behind is dropped",
    askRelease: true,
    start: chosen("A"),
    steps: [{ choose: "B" }, { settle: 1, ok: true }, { settle: 0, ok: true }],
    requests: ["release A", "rooms B", "release B"],
    end: { property: "B", release: null, apkPath: null, failure: null },
    recorded: [],
  },
  {
    name: "choosing the same property again reads its rooms again and keeps its release",
    askRelease: true,
    start: chosen("A", "A"),
    steps: [{ choose: "A" }, { settle: 0, ok: true }, { choose: "A" }, { settle: 1, ok: true }],
    requests: ["rooms A", "rooms A"],
    end: { property: "A", release: "A", apkPath: null, failure: null },
    recorded: [],
  },
  {
    name: "failed rooms change nothing until Retry reads them again",
    askRelease: true,
    start: none,
    steps: [{ choose: "A" }, { settle: 0, ok: false }, { retry: true }],
    requests: ["rooms A", "rooms A"],
    end: { property: null, release: null, apkPath: null, failure: null },
    recorded: ["rooms"],
  },
  {
    name: "failed rooms stay the failure shown",
    askRelease: true,
    start: none,
    steps: [{ choose: "A" }, { settle: 0, ok: false }],
    requests: ["rooms A"],
    end: { property: null, release: null, apkPath: null, failure: "rooms" },
    recorded: ["rooms"],
  },
  {
    name: "downloads the known release once at a time",
    askRelease: true,
    start: chosen("A", "A"),
    steps: [{ download: true }, { download: true }, { settle: 0, ok: true }],
    requests: ["apk A"],
    end: { property: "A", release: "A", apkPath: "/cache/A.apk", failure: null },
    recorded: [],
  },
  {
    name: "a failed download is the failure, and Retry does not repeat it",
    askRelease: true,
    start: chosen("A", "A"),
    steps: [{ download: true }, { settle: 0, ok: false }, { retry: true }],
    requests: ["apk A"],
    end: { property: "A", release: "A", apkPath: null, failure: "download" },
    recorded: ["apk"],
  },
  {
    name: "the next request clears the last failure",
    askRelease: true,
    start: chosen("A", "A"),
    steps: [{ download: true }, { settle: 0, ok: false }, { choose: "A" }],
    requests: ["apk A", "rooms A"],
    end: { property: "A", release: "A", apkPath: null, failure: null },
    recorded: ["apk"],
  },
];

describe("useApkSource", () => {
  afterEach(() => clearRecentErrors());

  it.each(cases)("$name", async ({ askRelease, start, steps, requests, end, recorded }) => {
    const made: Array<{ what: string; settle: (ok: boolean) => void }> = [];
    const request = <T,>(what: string, answer: T) =>
      new Promise<T>((resolve, reject) => {
        made.push({ what, settle: (ok) => (ok ? resolve(answer) : reject("offline")) });
      });
    const api = {
      rooms: (id: string) => request(`rooms ${id}`, { rooms: [] as Room[] }),
      currentRelease: (id: string) => request(`release ${id}`, release(id)),
    };
    const bridge = { fetchApk: (r: ReleaseRecord) => request(`apk ${r.version_name}`, `/cache/${r.version_name}.apk`) };
    const view = renderHook(() => {
      const [source, dispatch] = useReducer(reduce, start);
      return { source, flow: useApkSource({ source, dispatch, api, bridge, askRelease }) };
    });
    for (const step of steps)
      await act(async () => {
        const { flow } = view.result.current;
        if ("choose" in step) flow.choose(property(step.choose));
        else if ("settle" in step) made[step.settle].settle(step.ok);
        else if ("retry" in step) flow.retry();
        else void flow.download();
      });
    const { source, flow } = view.result.current;
    expect(made.map((r) => r.what)).toEqual(requests);
    expect({
      property: source.property?.id ?? null,
      release: source.release?.version_name ?? null,
      apkPath: source.apkPath,
      failure: flow.failure,
    }).toEqual(end);
    expect(recentErrors().map((line) => line.slice(9))).toEqual(recorded.map((area) => `${area}: offline`));
  });

  it("names the property whose rooms are being read", async () => {
    let answer = () => {};
    const api = {
      rooms: () => new Promise<{ rooms: Room[] }>((resolve) => (answer = () => resolve({ rooms: [] }))),
      currentRelease: () => Promise.reject("unused"),
    };
    const view = renderHook(() => {
      const [source, dispatch] = useReducer(reduce, none);
      return useApkSource({ source, dispatch, api, bridge: { fetchApk: async () => "" }, askRelease: false });
    });
    act(() => view.result.current.choose(property("A")));
    expect(view.result.current.choosing).toBe("A");
    await act(async () => answer());
    expect(view.result.current.choosing).toBeNull();
  });
});
