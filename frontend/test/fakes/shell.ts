import { createFakeBackend, type FakeBackend } from "./fake-backend.mjs";

/** Installs the shell's script interface in jsdom, backed by a fake backend. */
export function installFakeShell(): FakeBackend {
  const backend = createFakeBackend({
    deliver: async (id, name, payload) => {
      window.__tarselEvents?.deliver(id, name, payload);
    },
  });
  window.webkit = {
    messageHandlers: {
      tarsel: {
        async postMessage(message: string) {
          const { cmd, args } = JSON.parse(message);
          try {
            return JSON.stringify(await backend.call(cmd, args));
          } catch (error) {
            // WebKit rejects with an Error carrying the error text as a JSON string,
            // and nothing else.
            // eslint-disable-next-line preserve-caught-error -- WebKit's rejection has no cause
            throw new Error(JSON.stringify(typeof error === "string" ? error : String(error)));
          }
        },
      },
    },
  };
  return backend;
}
