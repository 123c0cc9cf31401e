// The page-wide objects, built once at start.
import { AuthTransport } from "../api/auth";
import { InstallerApiClient } from "../api/client";
import { backendBridge, type BackendBridge } from "../bridge/backend";
import { operationTracker, type OperationTracker } from "../bridge/tracker";
import { SessionManager } from "../session/manager";
import { createSessionStore, type SessionStore } from "../session/store";
import { installJournal, type InstallJournal } from "../wizard/journal";

export const DEFAULT_SERVER_URL: string = import.meta.env.VITE_DEFAULT_SERVER_URL || "https://api.tarsel.invalid";

export interface FrameServices {
  session: SessionManager;
  store: SessionStore;
  tracker: OperationTracker;
  bridge: BackendBridge;
  journal: InstallJournal;
  defaultServer: string;
  makeClient(base: string): InstallerApiClient;
}

let services: FrameServices | undefined;

export function pageServices(): FrameServices {
  if (!services) {
    const store = createSessionStore();
    const session = new SessionManager(store, new AuthTransport());
    services = {
      session,
      store,
      tracker: operationTracker,
      bridge: backendBridge,
      journal: installJournal,
      defaultServer: DEFAULT_SERVER_URL,
      makeClient: (base) => new InstallerApiClient(base, session.hooks),
    };
  }
  return services;
}
