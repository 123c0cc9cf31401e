// A scripted stand-in for the native backend behind the page's bridge. The same
// logic serves jsdom unit tests and, from Node, the browser tests.
//
// Commands with events deliver them while the call runs, before its answer, as
// the real shell does; a bridge that subscribes after invoking misses them.

const PIPELINE = ["props", "precheck", "install", "device_owner", "grant", "launch", "verify"];
const RETRY_STEPS = ["precheck", "device_owner", "launch", "verify"];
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
    /** Per serial: the launcher app as the console's commands see it ({installed, isOurs, recorded, deviceOwner}). */
    apps: {},
    /** The connect port device_find_connect_port answers (null: none found). */
    connectPort: 41234,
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

  /**
   * Runs the pipeline of one TV, emitting its events, and answers its result.
   * Like the backend's device-owner retry, `retry` sends and answers no
   * skipped step.
   */
  async function runPipeline(serial, steps = PIPELINE, { retry = false } = {}) {
    const planned = state.pipeline[serial] ?? [];
    const records = [];
    let stopped = false;
    for (const id of steps) {
      if (stopped) {
        if (retry) continue;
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

  function appOf(serial) {
    state.apps[serial] ??= { installed: null, isOurs: false, recorded: null, deviceOwner: false };
    return state.apps[serial];
  }

  function overviewOf(serial) {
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
  function deviceAction(serial, action) {
    const app = appOf(serial);
    const ok = { serial, status: "ok" };
    switch (action.type) {
      case "install":
        app.installed = { versionName: action.versionName ?? null, versionCode: action.versionCode };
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

  const ctx = { emit, state, runPipeline, deviceAction };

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
    device_owner_retry: (args) => runPipeline(args.serial, RETRY_STEPS, { retry: true }),
    device_pair: (args) => {
      if (!/^\d{6}$/.test(String(args.code))) throw "invalid_code";
      return { guid: `adb-${args.ip}` };
    },
    device_find_connect_port: () => state.connectPort,
    device_wireless_connect: async (args) => {
      const target = `${args.ip}:${args.port}`;
      for (const stage of ["tcpip", "port_wait", "connecting"])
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
      const outcomes = [];
      for (const serial of args.serials) {
        const outcome = state.props[serial]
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
