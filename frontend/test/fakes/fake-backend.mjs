// A scripted stand-in for the native backend behind the page's bridge. The same
// logic serves jsdom unit tests and, from Node, the browser tests.
//
// Commands with events deliver them while the call runs, before its answer, as
// the real shell does; a bridge that subscribes after invoking misses them.

const PIPELINE = ["props", "precheck", "install", "device_owner", "grant", "launch", "verify"];
const STEP_COMMANDS = {
  props: "getprop",
  precheck: "dumpsys account",
  install: "install",
  device_owner: "dpm set-device-owner",
  grant: "pm grant",
  launch: "am start",
  verify: "cmd package resolve-activity",
};

/** A simulated TV's properties for a serial. */
export function tvProps(serial, model = "BRAVIA 4K") {
  return { serial: `SN-${serial.replace(/[^A-Za-z0-9]/g, "")}`, model, manufacturer: "Sony", androidVersion: "11", sdk: 30 };
}

export function createFakeBackend({ deliver } = {}) {
  const state = {
    keychain: null,
    persistent: true,
    secureFails: {},
    platform: { platform: "linux", usb: false, phoneUsb: false, adbReady: true },
    version: { versionName: "0.1.8", versionCode: 108 },
    network: { ip: "192.168.1.5", interface: "eth0", range: "192.168.1.1–254" },
    /** adb's device list. */
    devices: [],
    /** Properties per serial; a serial not listed fails the read with "device not found". */
    props: {},
    /** Addresses lan_scan answers. */
    lan: [],
    /** Rows survey_scan answers. */
    survey: [],
    /** Per serial: step records to report in place of an all-ok pipeline (missing steps are ok). */
    pipeline: {},
    /** The files report_save wrote, by path. */
    files: {},
    downloads: "/home/tech/Downloads",
    apkCache: "/home/tech/.cache/dev.morvane.tarselinstaller/apk",
  };
  const subscriptions = new Map();
  const calls = [];
  const scripted = new Map();
  let nextId = 1;
  let deliverFn = deliver ?? (async () => undefined);

  async function emit(name, payload) {
    for (const [id, event] of [...subscriptions]) {
      if (event === name) await deliverFn(id, name, payload);
    }
  }

  /** Runs the pipeline of one TV, emitting its events, and answers its result. */
  async function runPipeline(serial, steps = PIPELINE) {
    const planned = state.pipeline[serial] ?? [];
    const records = [];
    let stopped = false;
    for (const id of steps) {
      if (stopped) {
        const skipped = { id, status: "skipped", duration_ms: 0 };
        records.push(skipped);
        await emit("provision://step", { serial, step: skipped });
        continue;
      }
      await emit("provision://progress", { serial, step: id, command: STEP_COMMANDS[id] });
      const record = planned.find((r) => r.id === id) ?? { id, status: "ok", duration_ms: 100 };
      records.push(record);
      await emit("provision://step", { serial, step: record });
      if (record.status === "fail") stopped = true;
    }
    const props = state.props[serial] ?? null;
    return { serial, props, steps: records, ok: !records.some((r) => r.status === "fail") };
  }

  function propsOf(serial) {
    const props = state.props[serial];
    if (!props) throw "device not found";
    return props;
  }

  const ctx = { emit, state, runPipeline };

  const defaults = {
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
      state.keychain = null;
      return null;
    },
    secure_status: () => ({ persistent: state.persistent, backend: "fake", reason: state.persistent ? null : "no keyring" }),
    ensure_adb: () => {
      state.platform = { ...state.platform, adbReady: true };
      return null;
    },
    device_list: () => state.devices,
    device_connect: async (args) => {
      const target = `${args.ip}:${args.port}`;
      await emit("device://connect-progress", { target, stage: "connecting", waitSecs: 60 });
      const entry = { serial: target, transport: "tcp", state: "device" };
      const model = state.props[target]?.model;
      return model ? { ...entry, model } : entry;
    },
    lan_scan: () => state.lan,
    survey_scan: () => state.survey,
    device_props: (args) => propsOf(args.serial),
    apk_fetch: (args) => `${state.apkCache}/${String(args.sha256).toLowerCase()}.apk`,
    provision_batch: async (args) => {
      const results = [];
      for (const job of args.jobs) results.push(await runPipeline(job.serial));
      return results;
    },
    device_open_settings: (args) => ({ serial: args.serial, status: "ok" }),
    device_owner_retry: (args) => runPipeline(args.serial, ["precheck", "device_owner", "launch", "verify"]),
    report_save: (args) => {
      // Never replaces a file: a taken name gets "-2", "-3", … before ".csv".
      const base = String(args.fileName).replace(/\.csv$/, "");
      let path = `${state.downloads}/${base}.csv`;
      for (let n = 2; path in state.files; n += 1) path = `${state.downloads}/${base}-${n}.csv`;
      state.files[path] = args.contents;
      return path;
    },
  };

  async function call(cmd, args = {}) {
    calls.push({ cmd, args });
    if (cmd === "event_listen") {
      const id = nextId++;
      subscriptions.set(id, args.event);
      return id;
    }
    if (cmd === "event_unlisten") {
      subscriptions.delete(args.id);
      return null;
    }
    const handler = scripted.get(cmd) ?? defaults[cmd];
    if (!handler) throw `Command ${cmd} not allowed by ACL`;
    const value = await handler(args, ctx);
    return value === undefined ? null : value;
  }

  return {
    state,
    calls,
    subscriptions,
    call,
    emit,
    runPipeline,
    /** Scripts one command; the handler may emit events before it answers. */
    script(cmd, handler) {
      scripted.set(cmd, handler);
    },
    /** Puts a TV in adb's list with its properties. */
    addTv(entry, props = tvProps(entry.serial, entry.model)) {
      state.devices = [...state.devices.filter((d) => d.serial !== entry.serial), entry];
      state.props[entry.serial] = props;
    },
    setDeliver(fn) {
      deliverFn = fn;
    },
  };
}
