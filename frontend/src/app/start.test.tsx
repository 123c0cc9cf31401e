import { render, screen, waitFor } from "@testing-library/react";
import { beforeAll, describe, expect, it } from "vitest";
import { AuthTransport } from "../api/auth";
import { InstallerApiClient } from "../api/client";
import { createBackendBridge } from "../bridge/backend";
import { OperationTracker } from "../bridge/tracker";
import { LanguageProvider } from "../i18n/language";
import { dictionaries } from "../i18n/texts";
import { SessionManager } from "../session/manager";
import { recordText } from "../session/record";
import { createMockServer } from "../../test/fakes/mock-server.mjs";
import { FakeStore } from "../../test/fakes/store";
import { ApplicationFrame } from "./ApplicationFrame";
import { DevModeGuideHost } from "../guide/host";
import type { FrameServices } from "./services";
import { InstallJournal } from "../wizard/journal";
import { startFrame } from "./start";

// The console's and the wizard's code load on demand; loaded once here, so
// the cases time the frame, not the first transform of that code.
beforeAll(() => Promise.all([import("../console/DeviceWorkspace"), import("../wizard/ProvisioningWizard")]), 60_000);

const BASE = "https://api.test";
const id = dictionaries.id;

/** A store that notes every call, with a stale session whose refresh succeeds. */
function services(failSet: string | null = null) {
  const server = createMockServer();
  const calls: string[] = [];
  const store = new FakeStore();
  const tokens = server.issue();
  store.value = recordText({
    v: 1,
    server: BASE,
    access_token: tokens.access_token,
    access_expires_at: 0,
    refresh_token: tokens.refresh_token,
    refresh_expires_at: Date.now() + 3_600_000,
  });
  store.failSet = failSet;
  for (const name of ["get", "set", "clear", "status"] as const) {
    const call = store[name].bind(store) as (...args: unknown[]) => Promise<never>;
    store[name] = ((...args: unknown[]) => {
      calls.push(name);
      return call(...args);
    }) as never;
  }
  const session = new SessionManager(store, new AuthTransport(server.fetch));
  const tracker = new OperationTracker();
  const bridge = createBackendBridge((async () => null) as never, async () => () => undefined, tracker);
  const frame: FrameServices = {
    session,
    store,
    tracker,
    bridge,
    journal: new InstallJournal(() => null),
    defaultServer: BASE,
    makeClient: (base) => new InstallerApiClient(base, session.hooks, server.fetch),
  };
  return { frame, calls, server };
}

function show(frame: FrameServices) {
  render(
    <LanguageProvider>
      <DevModeGuideHost>
        <ApplicationFrame services={frame} />
      </DevModeGuideHost>
    </LanguageProvider>,
  );
}

describe("start-up work started ahead of the frame", () => {
  it("issues the first call before the first render, and the frame takes the same run", async () => {
    const { frame, calls, server } = services();
    startFrame(frame);
    expect(calls).toEqual(["get", "status"]);
    // The run may well be over before the frame mounts.
    await frame.session.restore();
    show(frame);
    await screen.findByRole("button", { name: id.common.logout });
    // One restore, one refresh, one status: the frame started nothing of its own.
    expect(calls).toEqual(["get", "status", "set"]);
    expect(server.requests("refresh")).toHaveLength(1);
  });

  it("asks for the restored user before the frame mounts, and the frame shows the console without a loading line", async () => {
    const { frame, server } = services();
    startFrame(frame);
    await frame.session.restore();
    await waitFor(() => expect(server.requests("me")).toHaveLength(1));
    show(frame);
    await screen.findByRole("navigation", { name: id.ws.back });
    expect(server.requests("me")).toHaveLength(1); // the frame used the answer asked for ahead
    expect(screen.queryByText(id.common.loading)).toBeNull();
  });

  it("shows the banner for a store that failed before the frame listened", async () => {
    const { frame } = services("keychain_locked");
    startFrame(frame);
    await frame.session.restore();
    show(frame);
    expect(await screen.findByText(id.session.notPersistent)).toBeTruthy();
  });

  it("renders the sign-in form first when the restore found nothing before the frame mounted", async () => {
    const { frame } = services();
    (frame.store as FakeStore).value = null;
    startFrame(frame);
    await frame.session.restore();
    await Promise.resolve();
    show(frame);
    // In the first render already, without a restoring line before it.
    expect(screen.queryByText(id.session.restoring)).toBeNull();
    expect(screen.getByRole("heading", { name: id.steps.login })).toBeTruthy();
  });
});
