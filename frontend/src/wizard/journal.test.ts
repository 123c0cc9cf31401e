// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ProvisionAnswer } from "../api/client";
import { ApiError } from "../api/request";
import type { ProvisionJob, ProvisionResult, StepRecord } from "../bridge/types";
import type { StorageLike } from "../shared/pageStorage";
import { tvProps } from "../../test/fakes/fake-backend.mjs";
import {
  INTERRUPTED_CODE,
  InstallJournal,
  JOURNAL_KEY,
  journalRecord,
  sealInterrupted,
  type JournalRun,
} from "./journal";
import { deviceRuns, resumeRuns } from "./resume";
import { runInstall, type InstallInput } from "./runInstall";
import type { WizardAction } from "./state";

const OWNER = { server: "https://api.test", account: "acc-1" };
const SERIALS = ["10.0.0.2:5555", "10.0.0.3:5555"];
const PIPELINE = ["props", "precheck", "install", "device_owner", "grant", "launch", "verify"];

function memoryStorage(): StorageLike & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, value),
    removeItem: (key) => void data.delete(key),
  };
}

const INPUT: InstallInput = {
  property: { id: "p-1", name: "Hotel Melati", property_type: "hotel" },
  release: {
    version_code: 10500,
    version_name: "1.5.0",
    url: "https://h/a.apk",
    sha256: "a".repeat(64),
    size_bytes: 1,
  },
  apkPath: "/cache/a.apk",
  devices: SERIALS.map((serial) => ({ serial, transport: "tcp", state: "device" })),
  assignments: { [SERIALS[0]]: "r-1", [SERIALS[1]]: "r-2" },
  rooms: [
    { id: "r-1", number: "101", installable: true, devices: [] },
    { id: "r-2", number: "102", installable: true, devices: [] },
  ],
  concurrency: 4,
};

const stepOk = (id: string): StepRecord => ({ id, status: "ok", duration_ms: 5 });

/**
 * One run against scripted peers. Every request notes what the journal held
 * when it went out; `cut` ends the batch after that many step events by
 * never answering (the program dies there).
 */
function bed(options: { reportFails?: (serial: string) => unknown; cut?: number } = {}) {
  const storage = memoryStorage();
  const journal = new InstallJournal(() => storage);
  journal.owner = OWNER;
  const seen: Array<{ request: string; journal: JournalRun[] }> = [];
  const note = (request: string) => seen.push({ request, journal: journal.runs() });
  let keys = 0;
  const actions: WizardAction[] = [];
  const deviceOf: Record<string, string> = {};
  const deps = {
    journal,
    dispatch: (action: WizardAction) => actions.push(action),
    setLive: () => undefined,
    newKey: () => `key-${++keys}`,
    now: () => 1000,
    bridge: {
      props: async (serial: string) => tvProps(serial),
      provisionBatch: (async (
        jobs: ProvisionJob[],
        _c: number,
        onStep: (e: { serial: string; step: StepRecord }) => void,
      ) => {
        note("provision_batch");
        let events = 0;
        for (const job of jobs) {
          for (const id of PIPELINE) {
            if (options.cut !== undefined && events === options.cut) return new Promise(() => undefined);
            // The launch step's command carries the activation code.
            onStep({
              serial: job.serial,
              step:
                id === "launch"
                  ? { ...stepOk(id), command: `am start --es iptv.activation_code ${job.activationCode}` }
                  : stepOk(id),
            });
            events += 1;
          }
        }
        return jobs.map((job): ProvisionResult => ({
          serial: job.serial,
          props: tvProps(job.serial),
          steps: PIPELINE.map(stepOk),
          ok: true,
        }));
      }) as never,
    },
    client: {
      provision: async (body: { device: { serial: string } }): Promise<ProvisionAnswer> => {
        note(`provision ${body.device.serial}`);
        const n = Object.keys(deviceOf).length + 1;
        deviceOf[body.device.serial] = `dev-${n}`;
        return {
          device: { id: `dev-${n}` },
          provision_id: `prov-${n}`,
          activation: { code: "K7M2QX", install_id: `inst-${n}` },
        };
      },
      report: async (deviceId: string, _body: unknown, key: string) => {
        note(`report ${deviceId} ${key}`);
        const failure = options.reportFails?.(deviceId);
        if (failure) throw failure;
      },
    },
  };
  return { storage, journal, deps, seen, actions };
}

const tvOf = (runs: JournalRun[], serial: string) => runs[0]?.tvs.find((tv) => tv.serial === serial);

describe("the install journal during a run", () => {
  it("is written before each request it describes, and holds no activation code", async () => {
    const { deps, seen, storage } = bed({ reportFails: () => null });
    await runInstall(deps, INPUT);
    const at = (request: string) => seen.find((entry) => entry.request.startsWith(request))!.journal;
    expect(at(`provision SN-10002`)[0]).toMatchObject({
      server: OWNER.server,
      account: OWNER.account,
      finished: false,
    });
    expect(tvOf(at("provision SN-10002"), SERIALS[0])).toMatchObject({
      registering: true,
      registration: null,
      roomNumber: "101",
    });
    expect(tvOf(at("provision SN-10003"), SERIALS[0])).toMatchObject({
      registration: { deviceId: "dev-1", provisionId: "prov-1" },
    });
    expect(tvOf(at("provision SN-10003"), SERIALS[1])).toMatchObject({ registering: true });
    expect(tvOf(at("provision_batch"), SERIALS[1])?.steps.map((s) => s.id)).toEqual(["register"]);
    // Each report's key is noted before the report goes out.
    for (const [serial, device] of [
      [SERIALS[0], "dev-1"],
      [SERIALS[1], "dev-2"],
    ]) {
      const entry = seen.find((item) => item.request.startsWith(`report ${device}`))!;
      const key = entry.request.split(" ")[2];
      expect(tvOf(entry.journal, serial)).toMatchObject({ done: true, report: { key, sent: false } });
      expect(tvOf(entry.journal, serial)?.steps.map((s) => s.id)).toEqual([...PIPELINE, "register"]);
    }
    for (const { journal } of seen) expect(JSON.stringify(journal)).not.toMatch(/K7M2QX|inst-\d/);
    // A run that ends normally leaves nothing behind.
    expect(storage.data.has(JOURNAL_KEY)).toBe(false);
  });

  it("keeps a run whose report the server did not take, for the next sign-in", async () => {
    const { deps, journal } = bed({
      reportFails: (device) => (device === "dev-2" ? new ApiError(500, "http_500", "x") : null),
    });
    await runInstall(deps, INPUT);
    const [run] = journal.runs();
    expect(run.finished).toBe(true);
    expect(run.tvs.map((tv) => tv.report?.sent)).toEqual([true, false]);
  });

  it("takes the TV's own secrets out of a step's detail and drops its command", () => {
    const record = {
      id: "launch",
      status: "fail" as const,
      duration_ms: 1,
      command: "am start --es iptv.activation_code K7M2QX",
      detail: "refused K7M2QX for inst-1",
    };
    expect(journalRecord(record, ["K7M2QX", "inst-1"])).toEqual({
      id: "launch",
      status: "fail",
      duration_ms: 1,
      detail: "refused <redacted> for <redacted>",
    });
  });
});

describe("a run cut off, read back after a reload", () => {
  async function cutRun(cut: number) {
    const first = bed({ cut });
    void runInstall(first.deps, INPUT);
    await new Promise((resolve) => setTimeout(resolve, 0));
    // The page is gone; a new one reads the same storage.
    const again = bed();
    const journal = new InstallJournal(() => first.storage);
    journal.owner = OWNER;
    return { first, again, journal };
  }

  it("fails the unfinished steps as interrupted, sends every due report and names the TVs", async () => {
    const { again, journal } = await cutRun(3);
    await resumeRuns({ client: again.deps.client, journal, dispatch: again.deps.dispatch, newKey: again.deps.newKey });
    expect(again.seen.map((entry) => entry.request)).toEqual(["report dev-1 key-1", "report dev-2 key-2"]);
    const recovered = again.actions.find((action) => action.type === "runRecovered");
    expect(recovered).toMatchObject({ recovered: { interrupted: SERIALS, release: { version_name: "1.5.0" } } });
    const runs = recovered!.type === "runRecovered" ? recovered!.runs : {};
    expect(runs[SERIALS[0]].steps.map((s) => [s.id, s.status, s.code ?? ""])).toEqual([
      ["register", "ok", ""],
      ["props", "ok", ""],
      ["precheck", "ok", ""],
      ["install", "ok", ""],
      ...["device_owner", "grant", "launch", "verify"].map((id) => [id, "fail", INTERRUPTED_CODE]),
    ]);
    expect(runs[SERIALS[0]]).toMatchObject({
      done: true,
      ok: false,
      deviceId: "dev-1",
      reportSent: false,
      roomNumber: "101",
    });
    expect(again.actions.filter((a) => a.type === "reportResult")).toEqual([
      { type: "reportResult", serial: SERIALS[0], sent: true },
      { type: "reportResult", serial: SERIALS[1], sent: true },
    ]);
    // Every report taken: nothing is left.
    expect(journal.runs()).toEqual([]);
  });

  it("reuses the key of a report that was already tried", async () => {
    const { deps, journal } = bed({ reportFails: () => new ApiError(401, "SESSION_EXPIRED", "Session expired") });
    await runInstall(deps, INPUT);
    const tried = journal.runs()[0].tvs.map((tv) => tv.report?.key);
    const again = bed();
    await resumeRuns({ client: again.deps.client, journal, dispatch: again.deps.dispatch, newKey: again.deps.newKey });
    expect(again.seen.map((entry) => entry.request.split(" ")[2])).toEqual(tried);
    expect(journal.runs()).toEqual([]);
  });

  it("stops at an expired session and keeps what is still due", async () => {
    const { again, journal } = await cutRun(9);
    const expired = {
      ...again.deps.client,
      report: async () => Promise.reject(new ApiError(401, "SESSION_EXPIRED", "Session expired")),
    };
    await resumeRuns({ client: expired, journal, dispatch: again.deps.dispatch, newKey: again.deps.newKey });
    const [run] = journal.runs();
    expect(run.finished).toBe(true);
    expect(run.tvs.map((tv) => tv.report)).toEqual([{ key: "key-1", sent: false }, null]);
  });

  it("leaves the runs of another account or server alone", async () => {
    const { journal } = await cutRun(3);
    const before = journal.runs();
    for (const owner of [
      { ...OWNER, account: "acc-2" },
      { ...OWNER, server: "https://other.test" },
      { ...OWNER, account: null },
    ]) {
      journal.owner = owner;
      const dispatched: WizardAction[] = [];
      await resumeRuns({ client: bed().deps.client, journal, dispatch: (a) => dispatched.push(a), newKey: () => "k" });
      expect(dispatched).toEqual([]);
    }
    expect(journal.runs()).toEqual(before);
  });
});

describe("sealing an interrupted run", () => {
  const run = (tvs: JournalRun["tvs"], finished = false): JournalRun => ({
    v: 1,
    id: "r",
    ...OWNER,
    startedAt: 0,
    property: INPUT.property,
    release: { version_code: 1, version_name: null },
    finished,
    tvs,
  });
  const tv = (serial: string, steps: string[], extra: Partial<JournalRun["tvs"][number]> = {}) => ({
    serial,
    roomId: null,
    roomNumber: "",
    registering: false,
    registration: null,
    steps: steps.map(stepOk),
    props: null,
    done: false,
    report: null,
    ...extra,
  });

  it.each<[string, JournalRun, string[][]]>([
    [
      "a TV cut off mid-registration",
      run([tv("a", [], { registering: true })]),
      [["a", "props,precheck,install,device_owner,grant,launch,verify,register"]],
    ],
    [
      "a TV cut off mid-pipeline",
      run([tv("a", ["register", "props"])]),
      [["a", "precheck,install,device_owner,grant,launch,verify"]],
    ],
    [
      "a finished TV beside a cut one",
      run([tv("a", [...PIPELINE, "register"], { done: true }), tv("b", ["register"])]),
      [
        ["a", ""],
        ["b", PIPELINE.join(",")],
      ],
    ],
    ["a run that had ended", run([tv("a", [...PIPELINE, "register"], { done: true })], true), [["a", ""]]],
  ])("%s", (_name, input, interrupted) => {
    const sealed = sealInterrupted(input);
    expect(sealed.finished).toBe(true);
    expect(
      sealed.tvs.map((item) => [
        item.serial,
        item.steps
          .filter((s) => s.code === INTERRUPTED_CODE)
          .map((s) => s.id)
          .join(","),
      ]),
    ).toEqual(interrupted);
    expect(sealed.tvs.find((item) => item.steps.some((s) => s.code === INTERRUPTED_CODE))?.steps.at(-1)).toMatchObject(
      interrupted.some(([, ids]) => ids) ? { status: "fail", detail: "the run was interrupted" } : {},
    );
    expect(deviceRuns(sealed)[input.tvs[0].serial].done).toBe(true);
  });
});
