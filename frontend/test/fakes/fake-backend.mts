// A scripted stand-in for the native backend behind the page's bridge. The same
// logic serves jsdom unit tests and, from Node, the browser tests.
//
// Commands with events deliver them while the call runs, before its answer, as
// the real shell does; a bridge that subscribes after invoking misses them.
//
// Its handlers are typed by the bridge's tables: each takes its command's
// arguments and answers its command's answer.
import {
  PIPELINE_STEP_IDS,
  type ActionOutcome,
  type BatchAction,
  type CommandAnswers,
  type CommandArgs,
  type CommandName,
  type DeviceEntry,
  type DeviceOverview,
  type DeviceProps,
  type EventName,
  type EventPayloads,
  type NetworkInfo,
  type PipelineStepId,
  type PlatformInfo,
  type ProvisionResult,
  type StepRecord,
  type SurveyRow,
} from "../../src/bridge/types";

type Awaitable<T> = T | Promise<T>;
type Deliver = (id: number, name: string, payload: unknown) => unknown;

/** The launcher app on one TV as the console's commands see it. */
export interface FakeApp {
  installed: { versionName: string | null; versionCode: number } | null;
  isOurs: boolean;
  recorded: string | null;
  deviceOwner: boolean;
}

/** One console action on one TV: a batch's, or an install as app_install asks for it. */
export type FakeAction = BatchAction | { type: "install"; versionCode: number };

export interface FakeState {
  keychain: string | null;
  persistent: boolean;
  secureFails: { get?: string; set?: string; clear?: string };
  platform: PlatformInfo;
  version: CommandAnswers["app_version"];
  network: NetworkInfo;
  /** adb's device list. */
  devices: DeviceEntry[];
  /** Properties per serial; a serial not listed fails the read with "device not found". */
  props: Record<string, DeviceProps>;
  /** Addresses lan_scan answers. */
  lan: string[];
  /** Rows survey_scan answers. */
  survey: SurveyRow[];
  /** Per serial: step records to report in place of an all-ok pipeline (missing steps are ok). */
  pipeline: Record<string, StepRecord[]>;
  /** The files report_save wrote, by path. */
  files: Record<string, string>;
  /** Per serial: the launcher app as the console's commands see it. */
  apps: Record<string, FakeApp>;
  /** The connect port device_find_connect_port answers (null: none found). */
  connectPort: number | null;
  downloads: string;
  apkCache: string;
}

export interface FakeContext {
  emit<E extends EventName>(name: E, payload: EventPayloads[E]): Promise<void>;
  state: FakeState;
  runPipeline(serial: string, steps?: readonly string[], options?: { retry?: boolean }): Promise<ProvisionResult>;
  deviceAction(serial: string, action: FakeAction): ActionOutcome;
}

/** A command's stand-in; it may emit events before it answers. */
export type FakeHandler<C extends CommandName> = (
  args: CommandArgs[C],
  ctx: FakeContext,
) => Awaitable<CommandAnswers[C]>;
type FakeHandlers = { [C in CommandName]?: FakeHandler<C> };

/** One call as the page sent it. */
export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export interface FakeBackend {
  state: FakeState;
  calls: FakeCall[];
  /** The arguments of every call of one command, in order. */
  argsOf<C extends CommandName>(cmd: C): Array<CommandArgs[C]>;
  /** Subscription id → event name. */
  subscriptions: Map<number, string>;
  call(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  emit<E extends EventName>(name: E, payload: EventPayloads[E]): Promise<void>;
  runPipeline(serial: string, steps?: readonly string[], options?: { retry?: boolean }): Promise<ProvisionResult>;
  /** Scripts one command; the handler may emit events before it answers. */
  script<C extends CommandName>(cmd: C, handler: FakeHandler<C>): void;
  /** Puts a TV in adb's list with its properties. */
  addTv(entry: DeviceEntry, props?: DeviceProps): void;
  setDeliver(fn: Deliver): void;
}

const RETRY_STEPS = ["precheck", "device_owner", "launch", "verify"];
const STEP_COMMANDS: Record<PipelineStepId, string> = {
  props: "getprop",
  precheck: "dumpsys account",
  install: "install",
  device_owner: "dpm set-device-owner",
  grant: "pm grant",
  launch: "am start",
  verify: "cmd package resolve-activity",
};

/** A simulated TV's properties for a serial. */
export function tvProps(serial: string, model = "BRAVIA 4K"): DeviceProps {
  return {
    serial: `SN-${serial.replace(/[^A-Za-z0-9]/g, "")}`,
    model,
    manufacturer: "Sony",
    androidVersion: "11",
    sdk: 30,
  };
}

/** A 1×1 PNG, as device_screenshot answers it. */
export const ONE_PIXEL_PNG =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

export function createFakeBackend({ deliver }: { deliver?: Deliver } = {}): FakeBackend {
  const state: FakeState = {
    keychain: null,
    persistent: true,
    secureFails: {},
    platform: { platform: "linux", usb: false, phoneUsb: false, adbReady: true },
    version: { versionName: "0.1.8", versionCode: 108 },
    network: { ip: "192.168.1.5", interface: "eth0", range: "192.168.1.1–254" },
    devices: [],
    props: {},
    lan: [],
    survey: [],
    pipeline: {},
    files: {},
    apps: {},
    connectPort: 41234,
    downloads: "/home/tech/Downloads",
    apkCache: "/home/tech/.cache/dev.morvane.tarselinstaller/apk",
  };
  const subscriptions = new Map<number, string>();
  const calls: FakeCall[] = [];
  const scripted: FakeHandlers = {};
  let nextId = 1;
  let deliverFn: Deliver = deliver ?? (async () => undefined);

  async function emit<E extends EventName>(name: E, payload: EventPayloads[E]) {
    for (const [id, event] of [...subscriptions]) {
      if (event === name) await deliverFn(id, name, payload);
    }
  }

  /**
   * Runs the pipeline of one TV, emitting its events, and answers its result.
   * Like the backend's device-owner retry, `retry` sends and answers no
   * skipped step.
   */
  async function runPipeline(
    serial: string,
    steps: readonly string[] = PIPELINE_STEP_IDS,
    { retry = false } = {},
  ): Promise<ProvisionResult> {
    const planned = state.pipeline[serial] ?? [];
    const records: StepRecord[] = [];
    let stopped = false;
    for (const id of steps) {
      if (stopped) {
        if (retry) continue;
        const skipped: StepRecord = { id, status: "skipped", duration_ms: 0 };
        records.push(skipped);
        await emit("provision://step", { serial, step: skipped });
        continue;
      }
      await emit("provision://progress", { serial, step: id, command: STEP_COMMANDS[id as PipelineStepId] });
      const record = planned.find((r) => r.id === id) ?? { id, status: "ok", duration_ms: 100 };
      records.push(record);
      await emit("provision://step", { serial, step: record });
      if (record.status === "fail") stopped = true;
    }
    const props = state.props[serial] ?? null;
    return { serial, props, steps: records, ok: !records.some((r) => r.status === "fail") };
  }

  function propsOf(serial: string): DeviceProps {
    const props = state.props[serial];
    if (!props) throw "device not found";
    return props;
  }

  function appOf(serial: string): FakeApp {
    state.apps[serial] ??= { installed: null, isOurs: false, recorded: null, deviceOwner: false };
    return state.apps[serial];
  }

  function overviewOf(serial: string): DeviceOverview {
    const props = propsOf(serial);
    const app = appOf(serial);
    return {
      serial,
      name: props.model,
      model: props.model,
      androidVersion: props.androidVersion,
      sdk: props.sdk,
      ip: serial.includes(":") ? serial.slice(0, serial.indexOf(":")) : null,
      installed: app.installed,
      launcher: {
        current: app.isOurs ? "dev.morvane.iptv/.Home" : app.recorded,
        isOurs: app.isOurs,
        recorded: app.recorded,
        deviceOwner: app.deviceOwner,
      },
    };
  }

  /** One console action on one TV, as the backend's per-device work answers it. */
  function deviceAction(serial: string, action: FakeAction): ActionOutcome {
    const app = appOf(serial);
    const ok: ActionOutcome = { serial, status: "ok" };
    switch (action.type) {
      case "install":
        app.installed = { versionName: null, versionCode: action.versionCode };
        return ok;
      case "uninstall":
        if (!app.installed) return { serial, status: "fail", code: "not_installed" };
        app.installed = null;
        app.isOurs = false;
        return ok;
      case "launcher_on":
        if (!app.installed) return { serial, status: "fail", code: "not_installed" };
        app.recorded ??= "com.google.android.tvlauncher/.MainActivity";
        app.isOurs = true;
        return ok;
      case "launcher_off":
        if (!app.recorded) return { serial, status: "fail", code: "no_previous_launcher" };
        app.isOurs = false;
        return ok;
      default:
        return { serial, status: "fail", code: "unknown" };
    }
  }

  const ctx: FakeContext = { emit, state, runPipeline, deviceAction };

  const defaults: FakeHandlers = {
    platform_info: () => state.platform,
    app_version: () => state.version,
    network_info: () => state.network,
    secure_get: () => {
      if (state.secureFails.get) throw state.secureFails.get;
      return state.keychain;
    },
    secure_set: (args) => {
      if (state.secureFails.set) throw state.secureFails.set;
      if (typeof args.value !== "string") throw "invalid args `value` for command `secure_set`: expected a string";
      if (new TextEncoder().encode(args.value).length > 8192) throw "too_large";
      state.keychain = args.value;
      return null;
    },
    secure_clear: () => {
      if (state.secureFails.clear) throw state.secureFails.clear;
      state.keychain = null;
      return null;
    },
    secure_status: () => ({
      persistent: state.persistent,
      backend: "fake",
      reason: state.persistent ? null : "no keyring",
    }),
    ensure_adb: () => {
      state.platform = { ...state.platform, adbReady: true };
      return null;
    },
    device_list: () => state.devices,
    device_connect: async (args) => {
      const target = `${args.ip}:${args.port}`;
      await emit("device://connect-progress", { target, stage: "connecting", waitSecs: 60 });
      const entry: DeviceEntry = { serial: target, transport: "tcp", state: "device" };
      const model = state.props[target]?.model;
      return model ? { ...entry, model } : entry;
    },
    lan_scan: () => state.lan,
    survey_scan: () => state.survey,
    device_props: (args) => propsOf(args.serial),
    apk_fetch: (args) => `${state.apkCache}/${String(args.sha256).toLowerCase()}.apk`,
    provision_batch: async (args) => {
      const results: ProvisionResult[] = [];
      for (const job of args.jobs) results.push(await runPipeline(job.serial));
      return results;
    },
    device_open_settings: (args) => ({ serial: args.serial, status: "ok" }),
    device_owner_retry: (args) => runPipeline(args.serial, RETRY_STEPS, { retry: true }),
    device_pair: (args) => {
      if (!/^\d{6}$/.test(String(args.code))) throw "invalid_code";
      return { guid: `adb-${args.ip}` };
    },
    device_find_connect_port: () => state.connectPort,
    device_wireless_connect: async (args) => {
      const target = `${args.ip}:${args.port}`;
      for (const stage of ["tcpip", "port_wait", "connecting"] as const)
        await emit("device://connect-progress", { target, stage, waitSecs: 60 });
      const serial = `${args.ip}:5555`;
      const model = state.props[serial]?.model;
      return { serial, transport: "tcp", state: "device", ...(model ? { model } : {}) };
    },
    device_overview: (args) => overviewOf(args.serial),
    app_install: (args) => (
      propsOf(args.serial),
      deviceAction(args.serial, { type: "install", versionCode: args.versionCode })
    ),
    app_uninstall: (args) => (propsOf(args.serial), deviceAction(args.serial, { type: "uninstall" })),
    launcher_set: (args) => (
      propsOf(args.serial),
      deviceAction(args.serial, { type: args.on ? "launcher_on" : "launcher_off" })
    ),
    remote_key: (args) => ({ serial: args.serial, status: "ok" }),
    remote_text: (args) => {
      const text = String(args.text);
      const sendable = text.length >= 1 && text.length <= 200 && /^[\x20-\x7e]+$/.test(text) && !/["'\\`]/.test(text);
      return sendable
        ? { serial: args.serial, status: "ok" }
        : { serial: args.serial, status: "fail", code: "invalid_text" };
    },
    device_control: (args) => ({ serial: args.serial, status: "ok" }),
    device_screenshot: () => ONE_PIXEL_PNG,
    device_details: (args) => {
      const props = propsOf(args.serial);
      return {
        name: props.model,
        manufacturer: props.manufacturer,
        model: props.model,
        androidVersion: props.androidVersion,
        sdk: props.sdk,
        storageFreeBytes: 500_000_000,
        storageTotalBytes: 8_589_934_592,
        ip: args.serial.includes(":") ? args.serial.slice(0, args.serial.indexOf(":")) : null,
        mac: "a4:5e:60:00:11:22",
      };
    },
    workspace_batch: async (args) => {
      const outcomes: ActionOutcome[] = [];
      for (const serial of args.serials) {
        const outcome: ActionOutcome = state.props[serial]
          ? deviceAction(serial, args.action)
          : { serial, status: "fail", code: "offline" };
        await emit("workspace://action", { outcome, batchId: args.batchId });
        outcomes.push(outcome);
      }
      return outcomes;
    },
    report_save: (args) => {
      // Never replaces a file: a taken name gets "-2", "-3", … before ".csv".
      const base = String(args.fileName).replace(/\.csv$/, "");
      let path = `${state.downloads}/${base}.csv`;
      for (let n = 2; path in state.files; n += 1) path = `${state.downloads}/${base}-${n}.csv`;
      state.files[path] = args.contents;
      return path;
    },
  };

  const known = (cmd: string): cmd is CommandName => Object.hasOwn(scripted, cmd) || Object.hasOwn(defaults, cmd);

  // The page's own arguments, passed on as they came: the fake checks only
  // what a test relies on, as a handler does.
  async function call(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    calls.push({ cmd, args });
    if (cmd === "event_listen") {
      const id = nextId++;
      subscriptions.set(id, args.event as string);
      return id;
    }
    if (cmd === "event_unlisten") {
      subscriptions.delete(args.id as number);
      return null;
    }
    if (!known(cmd)) throw `Command ${cmd} not allowed by ACL`;
    const handler = (scripted[cmd] ?? defaults[cmd]) as FakeHandler<typeof cmd>;
    const value = await handler(args as CommandArgs[typeof cmd], ctx);
    return value === undefined ? null : value;
  }

  return {
    state,
    calls,
    argsOf: <C extends CommandName>(cmd: C) => calls.filter((c) => c.cmd === cmd).map((c) => c.args as CommandArgs[C]),
    subscriptions,
    call,
    emit,
    runPipeline,
    script<C extends CommandName>(cmd: C, handler: FakeHandler<C>) {
      (scripted as Record<C, FakeHandler<C>>)[cmd] = handler;
    },
    addTv(entry: DeviceEntry, props = tvProps(entry.serial, entry.model)) {
      state.devices = [...state.devices.filter((d) => d.serial !== entry.serial), entry];
      state.props[entry.serial] = props;
    },
    setDeliver(fn: Deliver) {
      deliverFn = fn;
    },
  };
}
