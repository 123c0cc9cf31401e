import { describe, expect, it } from "vitest";
import type { ActionOutcome, BatchAction } from "../bridge/types";
import { createBackendBridge } from "../bridge/backend";
import type { Invoke, Listen } from "../bridge/ipc";
import { OperationTracker } from "../bridge/tracker";
import { runBatch } from "./batch";
import { historyCsv, historyFilterOptions } from "./historyView";
import type { HistoryEntry } from "./history";

type Script = (serials: string[], emit: (outcome: ActionOutcome) => void) => Promise<ActionOutcome[]>;

async function batch(serials: string[], script: Script) {
  const handled: ActionOutcome[] = [];
  const bridge = {
    batch: (s: string[], _action: BatchAction, _concurrency: number, onOutcome: (o: ActionOutcome) => void) =>
      script(s, onOutcome),
  };
  await runBatch({
    bridge: bridge as never,
    serials,
    action: { type: "uninstall" },
    concurrency: 4,
    onOutcome: (o) => handled.push(o),
  });
  return handled.map((o) => `${o.serial}:${o.status}${o.code ? `:${o.code}` : ""}`);
}

describe("runBatch", () => {
  it.each<[string, Script, string[]]>([
    [
      "events first, the reply fills in the rest",
      async (s, emit) => (
        emit({ serial: "b", status: "ok" }),
        [
          { serial: "b", status: "ok" },
          { serial: "a", status: "warn" },
        ]
      ),
      ["b:ok", "a:warn"],
    ],
    ["a TV neither names is left out", async (_s, emit) => (emit({ serial: "a", status: "ok" }), []), ["a:ok"]],
    [
      "a repeated event counts once",
      async (_s, emit) => (
        emit({ serial: "a", status: "ok" }),
        emit({ serial: "a", status: "fail" }),
        [{ serial: "a", status: "fail" }]
      ),
      ["a:ok"],
    ],
    [
      "an outcome for a TV outside the batch is ignored",
      async () => [
        { serial: "z", status: "ok" },
        { serial: "c", status: "ok" },
      ],
      ["c:ok"],
    ],
    [
      "a failing call fails every TV not yet seen",
      async (_s, emit) => {
        emit({ serial: "c", status: "ok" });
        throw "adb not ready";
      },
      ["c:ok", "a:fail:unknown", "b:fail:unknown"],
    ],
  ])("%s", async (_name, script, expected) => {
    expect(await batch(["a", "b", "c"], script)).toEqual(expected);
  });
});

/** Several batch calls at once over one event channel, as the shell delivers it: every subscriber sees every event. */
function channel() {
  const subscribers = new Set<(payload: unknown) => void>();
  const calls: Array<{ batchId: string; answer: (outcomes: ActionOutcome[]) => void }> = [];
  const invoke = ((_cmd: string, args: { batchId: string }) =>
    new Promise((answer) => calls.push({ batchId: args.batchId, answer }))) as unknown as Invoke;
  const listen = (async (_event: string, handler: (payload: unknown) => void) => {
    subscribers.add(handler);
    return () => subscribers.delete(handler);
  }) as Listen;
  const emit = (payload: unknown) => subscribers.forEach((handler) => handler(payload));
  return { bridge: createBackendBridge(invoke, listen, new OperationTracker()), calls, emit };
}

describe("batch ownership", () => {
  // Two calls on the same TVs; each event names the call (0 or 1) that produced it, or a stranger.
  it.each<[string, Array<[number | "stranger" | "unnamed", string, ActionOutcome["status"]]>, string[], string[]]>([
    [
      "interleaved on the same TV",
      [
        [0, "a", "fail"],
        [1, "a", "ok"],
      ],
      ["a:fail"],
      ["a:ok"],
    ],
    [
      "the second call finishes first",
      [
        [1, "b", "ok"],
        [1, "a", "warn"],
        [0, "b", "fail"],
        [0, "a", "ok"],
      ],
      ["b:fail", "a:ok"],
      ["b:ok", "a:warn"],
    ],
    [
      "events of no call or another call are nobody's",
      [
        ["stranger", "a", "ok"],
        ["unnamed", "b", "ok"],
        [0, "a", "fail"],
      ],
      ["a:fail"],
      [],
    ],
  ])("%s: each outcome lands once, in its own call", async (_name, events, first, second) => {
    const { bridge, calls, emit } = channel();
    const handled: string[][] = [[], []];
    const runs = [0, 1].map((i) =>
      runBatch({
        bridge,
        serials: ["a", "b"],
        action: { type: "launcher_on" },
        concurrency: 2,
        onOutcome: (o) => handled[i].push(`${o.serial}:${o.status}${o.code ? `:${o.code}` : ""}`),
      }),
    );
    await expect.poll(() => calls.length).toBe(2);
    expect(calls[0].batchId).not.toBe(calls[1].batchId);
    for (const [who, serial, status] of events) {
      const batchId = who === "stranger" ? "another-call" : who === "unnamed" ? undefined : calls[who].batchId;
      emit({ outcome: { serial, status }, batchId });
    }
    // Each reply repeats what its own events said: nothing lands twice.
    calls.forEach((call, i) =>
      call.answer(events.filter(([who]) => who === i).map(([, serial, status]) => ({ serial, status }))),
    );
    await Promise.all(runs);
    expect(handled).toEqual([first, second]);
  });
});

const entry = (serial: string, deviceName: string, extra: Partial<HistoryEntry> = {}): HistoryEntry => ({
  id: `${serial}-${deviceName}`,
  at: "2026-03-04T10:00:00.000Z",
  serial,
  deviceName,
  ip: "10.0.0.1",
  action: "install",
  result: "ok",
  ...extra,
});

describe("history view", () => {
  it("orders the filter by each TV's newest entry and names it after its oldest", () => {
    const list = [entry("B", "Bar new"), entry("A", "Lobby"), entry("B", "Bar old")];
    expect(historyFilterOptions(list)).toEqual([
      { serial: "B", label: "Bar old (B)" },
      { serial: "A", label: "Lobby (A)" },
    ]);
    expect(historyFilterOptions([])).toEqual([]);
  });

  it("writes the CSV with labels, guarded cells and empty optional fields", () => {
    const text = historyCsv(
      [
        entry("A", "=SUM(1)", { code: "x", version: "1.0 (1)" }),
        entry("B", "Bar, 2", { action: "reboot", result: "warn" }),
      ],
      {
        install: "Install",
        uninstall: "Remove",
        launcher_on: "On",
        launcher_off: "Off",
        reboot: "Restart",
        open_app: "Open",
        force_stop: "Stop",
        clear_cache: "Clear",
      },
    );
    expect(text).toBe(
      "\uFEFFtime_utc,device,ip,serial,action,result,code,version\r\n" +
        "2026-03-04T10:00:00.000Z,'=SUM(1),10.0.0.1,A,Install,ok,x,1.0 (1)\r\n" +
        '2026-03-04T10:00:00.000Z,"Bar, 2",10.0.0.1,B,Restart,warn,,\r\n',
    );
  });
});
