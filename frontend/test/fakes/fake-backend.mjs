// A scripted stand-in for the native backend behind the page's bridge. The same
// logic serves jsdom unit tests and, from Node, the browser tests.

export function createFakeBackend({ deliver } = {}) {
  const state = {
    keychain: null,
    persistent: true,
    secureFails: {},
    platform: { platform: "linux", usb: false, adbReady: true },
    version: { versionName: "0.1.8", versionCode: 108 },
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

  const ctx = { emit, state };

  const defaults = {
    platform_info: () => state.platform,
    app_version: () => state.version,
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
    device_list: () => [],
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
    /** Scripts one command; the handler may emit events before it answers. */
    script(cmd, handler) {
      scripted.set(cmd, handler);
    },
    setDeliver(fn) {
      deliverFn = fn;
    },
  };
}
