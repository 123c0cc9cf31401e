import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { AuthTransport } from "../api/auth";
import { InstallerApiClient } from "../api/client";
import { createBackendBridge } from "../bridge/backend";
import { OperationTracker } from "../bridge/tracker";
import { LanguageProvider } from "../i18n/language";
import { dictionaries } from "../i18n/texts";
import { SessionManager } from "../session/manager";
import { recordText } from "../session/record";
import { createMockServer, type Fault, type MockServer } from "../../test/fakes/mock-server.mjs";
import { recentErrors } from "../diag/errors";
import { FakeStore } from "../../test/fakes/store";
import { ApplicationFrame } from "./ApplicationFrame";
import { ViewErrorBoundary } from "./ViewErrorBoundary";
import { DevModeGuideHost } from "../guide/host";
import type { FrameServices } from "./services";
import { InstallJournal } from "../wizard/journal";

// The console's and the wizard's code load on demand; loaded once here, so
// the cases time the frame, not the first transform of that code.
beforeAll(() => Promise.all([import("../console/DeviceWorkspace"), import("../wizard/ProvisioningWizard")]), 60_000);

const BASE = "https://api.test";
const id = dictionaries.id;
const en = dictionaries.en;

function harness(
  options: { stored?: "fresh" | "stale" | "none"; persistent?: boolean; server?: MockServer; store?: FakeStore } = {},
) {
  const server = options.server ?? createMockServer();
  const store = options.store ?? new FakeStore();
  store.statusValue = { ...store.statusValue, persistent: options.persistent ?? true };
  if (options.stored && options.stored !== "none" && !options.store) {
    const tokens = server.issue();
    store.value = recordText({
      v: 1,
      server: BASE,
      access_token: tokens.access_token,
      access_expires_at: options.stored === "fresh" ? Date.now() + 3_600_000 : 0,
      refresh_token: tokens.refresh_token,
      refresh_expires_at: Date.now() + 3_600_000,
    });
  }
  const session = new SessionManager(store, new AuthTransport(server.fetch));
  const tracker = new OperationTracker();
  const calls: string[] = [];
  const bridge = createBackendBridge(
    (async (cmd: string) => {
      calls.push(cmd);
      if (cmd === "platform_info") return { platform: "linux", usb: true, phoneUsb: false, adbReady: true };
      if (cmd === "device_list")
        return [{ serial: "10.0.0.7:5555", transport: "tcp", state: "device", model: "Bravia <b>x</b>" }];
      return null;
    }) as never,
    async () => () => undefined,
    tracker,
  );
  const services: FrameServices = {
    session,
    store,
    tracker,
    bridge,
    journal: new InstallJournal(),
    defaultServer: BASE,
    makeClient: (base) => new InstallerApiClient(base, session.hooks, server.fetch),
  };
  const view = render(
    <LanguageProvider>
      <DevModeGuideHost>
        <ApplicationFrame services={services} />
      </DevModeGuideHost>
    </LanguageProvider>,
  );
  return { server, store, session, tracker, services, view, calls };
}

// The console's tab bar, in either language.
const consoleShown = () => screen.findByRole("navigation", { name: new RegExp(`^(${id.ws.back}|${en.ws.back})$`) });
const signInShown = () => screen.findByRole("heading", { name: id.steps.login });

async function signInThroughForm(server: MockServer, email = "tech@example.com", password = "hunter2-pass") {
  fireEvent.change(screen.getByLabelText(id.login.email), { target: { value: email } });
  fireEvent.change(screen.getByLabelText(id.login.password), { target: { value: password } });
  fireEvent.click(screen.getByRole("button", { name: id.login.submit }));
  void server;
}

describe("restore at start", () => {
  it("shows the sign-in form without notice when nothing is stored", async () => {
    harness();
    await signInShown();
    expect(screen.queryByText(id.session.expired)).toBeNull();
    expect(screen.queryByRole("button", { name: id.common.logout })).toBeNull();
  });

  it("shows the expired notice when the refresh is refused", async () => {
    const { server } = harness({ stored: "stale" });
    server.fail("refresh", { status: 401 });
    await signInShown();
    expect(screen.getByText(id.session.expired)).toBeTruthy();
  });

  it("shows the offline card, and signs out from it without the server", async () => {
    const { server, store } = harness({ stored: "stale" });
    server.fail("refresh", { drop: true });
    server.fail("logout", { drop: true });
    await screen.findByText(id.session.offlineTitle);
    expect(store.value).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: id.common.logout }));
    await signInShown();
    expect(store.value).toBeNull();
  });

  it("restores again from the offline card", async () => {
    const { server } = harness({ stored: "stale" });
    server.fail("refresh", { drop: true });
    await screen.findByText(id.session.offlineTitle);
    fireEvent.click(screen.getByRole("button", { name: id.common.retry }));
    await consoleShown();
  });

  it("shows the console after a restored session and me", async () => {
    const { calls } = harness({ stored: "fresh" });
    await consoleShown();
    expect(screen.getByRole("button", { name: id.common.logout })).toBeTruthy();
    // Text from a TV is text, never markup.
    expect(await screen.findByText("Bravia <b>x</b>")).toBeTruthy();
    expect(calls).toContain("device_list");
  });

  it.each<[string, Fault]>([
    ["a 204", { status: 204 }],
    ["properties as text", { status: 200, body: { properties: "abc" } }],
    [
      "a property whose name is null",
      { status: 200, body: { properties: [{ id: "p-1", name: null, property_type: "hotel" }] } },
    ],
  ])(
    "shows a me answer of the wrong shape (%s) as a failed restore with a way out, at every start",
    async (_n, fault) => {
      const { server, store, view } = harness({ stored: "fresh" });
      server.fail("me", fault, 2);
      await screen.findByText(id.session.unexpectedTitle);
      expect(screen.getByText(id.session.unexpectedBody)).toBeTruthy();
      expect(
        recentErrors().some((line) =>
          line.includes("server: the server answered in an unexpected form: GET /installer/v1/me"),
        ),
      ).toBe(true);
      // The sign-in is kept: the next start finds the same answer, and the same way out.
      view.unmount();
      harness({ stored: "fresh", server, store });
      await screen.findByText(id.session.unexpectedTitle);
      fireEvent.click(screen.getByRole("button", { name: id.common.retry }));
      await consoleShown();
      fireEvent.click(screen.getByRole("button", { name: id.common.logout }));
      await signInShown();
      expect(store.value).toBeNull();
    },
  );

  it.each([
    ["a 403 signs out", { status: 403 }, "form"],
    ["a network error is offline", { drop: true }, "offline"],
  ])("when me fails: %s", async (_n, fault, outcome) => {
    const { server, store } = harness({ stored: "fresh" });
    server.fail("me", fault);
    if (outcome === "form") {
      await signInShown();
      expect(store.value).toBeNull();
      await waitFor(() => expect(server.requests("logout")).toHaveLength(1));
    } else {
      await screen.findByText(id.session.offlineTitle);
      expect(store.value).not.toBeNull();
    }
  });
});

describe("expiry", () => {
  it("waits for a running tracked operation, then shows the form with the notice", async () => {
    const { server, session, tracker } = harness({ stored: "fresh" });
    await consoleShown();
    let finish!: () => void;
    let op!: Promise<void>;
    act(() => {
      op = tracker.track(() => new Promise<void>((resolve) => (finish = resolve)));
    });
    server.revokeRefresh(session.current!.refresh_token!);
    await act(async () => {
      expect(await session.refresh()).toBe("expired");
    });
    expect(screen.getByRole("navigation", { name: id.ws.back })).toBeTruthy();
    await act(async () => {
      finish();
      await op;
    });
    await signInShown();
    expect(screen.getByText(id.session.expired)).toBeTruthy();
  });
});

describe("window and network", () => {
  it("checks freshness when the window becomes visible while signed in", async () => {
    const { session } = harness({ stored: "fresh" });
    await consoleShown();
    const spy = vi.spyOn(session, "ensureFresh");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(spy).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["visible", () => document.dispatchEvent(new Event("visibilitychange"))],
    ["online", () => window.dispatchEvent(new Event("online"))],
  ])("restores again when %s while offline", async (_n, fire) => {
    const { server } = harness({ stored: "stale" });
    server.fail("refresh", { drop: true });
    await screen.findByText(id.session.offlineTitle);
    act(() => fire());
    await consoleShown();
  });
});

describe("storage banner", () => {
  it("appears on persistent false and on store_failed, and can be dismissed", async () => {
    const { store, server } = harness({ persistent: false });
    await screen.findByText(id.session.notPersistent);
    fireEvent.click(screen.getByRole("button", { name: id.session.dismiss }));
    expect(screen.queryByText(id.session.notPersistent)).toBeNull();
    store.failSet = "keychain_locked";
    await signInThroughForm(server);
    await consoleShown();
    expect(screen.getByText(id.session.notPersistent)).toBeTruthy();
  });
});

describe("language and sign-out", () => {
  it("switches language keeping the typed values", async () => {
    harness();
    await signInShown();
    fireEvent.change(screen.getByLabelText(id.login.email), { target: { value: "a@b.c" } });
    fireEvent.click(screen.getByRole("button", { name: id.common.language }));
    expect(await screen.findByRole("heading", { name: en.steps.login })).toBeTruthy();
    expect((screen.getByLabelText(en.login.email) as HTMLInputElement).value).toBe("a@b.c");
    expect(screen.getByRole("button", { name: en.common.language }).textContent).toBe("EN");
    expect(document.documentElement.lang === "" || document.documentElement.lang === "id").toBe(true);
  });

  it("shows login.failed on wrong credentials and keeps the fields", async () => {
    const { server } = harness();
    await signInShown();
    await signInThroughForm(server, "tech@example.com", "wrong");
    expect(await screen.findByText(id.login.failed)).toBeTruthy();
    expect((screen.getByLabelText(id.login.password) as HTMLInputElement).value).toBe("wrong");
  });

  it("resets the wizard and console on sign-out but keeps language and server", async () => {
    const { server } = harness({ stored: "fresh" });
    await consoleShown();
    fireEvent.click(screen.getByRole("button", { name: id.ws.tv.provisioning }));
    expect(await screen.findByRole("heading", { name: id.steps.hotel })).toBeTruthy();
    expect(screen.getByText("Hotel Melati")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: id.common.language }));
    fireEvent.click(screen.getByRole("button", { name: en.common.logout }));
    expect(await screen.findByRole("heading", { name: en.steps.login })).toBeTruthy();
    expect((screen.getByLabelText(en.login.server) as HTMLInputElement).value).toBe(BASE);
    server.state.users.push({ email: "other@example.com", password: "second-pass" });
    fireEvent.change(screen.getByLabelText(en.login.email), { target: { value: "other@example.com" } });
    fireEvent.change(screen.getByLabelText(en.login.password), { target: { value: "second-pass" } });
    fireEvent.click(screen.getByRole("button", { name: en.login.submit }));
    // A new sign-in starts with the console, its device list fresh from the backend.
    await consoleShown();
    expect(screen.getByRole("button", { name: en.common.logout })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: en.ws.tv.provisioning }));
    expect(await screen.findByRole("heading", { name: en.steps.hotel })).toBeTruthy();
  });

  it("says when the saved sign-in could not be removed, and still tells the server", async () => {
    const { server, store } = harness({ stored: "fresh" });
    await consoleShown();
    store.failClear = true;
    fireEvent.click(screen.getByRole("button", { name: id.common.logout }));
    await signInShown();
    expect(screen.getByText(id.session.clearFailed)).toBeTruthy();
    await waitFor(() => expect(server.requests("logout")).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: id.common.language }));
    expect(screen.getByText(en.session.clearFailed)).toBeTruthy();
  });

  it("opens the developer-mode guide from the header", async () => {
    harness();
    await signInShown();
    fireEvent.click(screen.getByRole("button", { name: id.devmode.menu }));
    expect(screen.getByRole("dialog", { name: id.devmode.title })).toBeTruthy();
    // The open guide follows a language switch at once.
    fireEvent.click(screen.getByRole("button", { name: id.common.language }));
    expect(screen.getByRole("dialog", { name: en.devmode.title })).toBeTruthy();
  });
});

describe("a view that throws", () => {
  function Breaks({ when }: { when: boolean }): React.ReactNode {
    if (when) throw new Error("properties.map is not a function");
    return <p>view shown</p>;
  }

  it("shows the message, the diagnostic log and the ways back in place of the view, in both languages", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const back = vi.fn();
    const show = (key: string, breaks: boolean) => (
      <LanguageProvider>
        <ViewErrorBoundary resetKey={key} diagnostics={() => "log"} waysBack={[{ label: id.ws.back, onClick: back }]}>
          <Breaks when={breaks} />
        </ViewErrorBoundary>
      </LanguageProvider>
    );
    const view = render(show("wizard", true));
    expect(screen.getByRole("heading", { name: id.crash.title })).toBeTruthy();
    expect(screen.getByRole("button", { name: id.diag.copy })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: id.ws.back }));
    expect(back).toHaveBeenCalled();
    expect(recentErrors().some((line) => line.includes("view: properties.map is not a function"))).toBe(true);
    // The same key keeps the message; another view shows again.
    view.rerender(show("wizard", false));
    expect(screen.getByRole("heading", { name: id.crash.title })).toBeTruthy();
    view.rerender(show("workspace", false));
    expect(screen.getByText("view shown")).toBeTruthy();
    view.unmount();
    render(
      <LanguageProvider initial="en">
        <ViewErrorBoundary resetKey="x" diagnostics={() => "log"} waysBack={[]}>
          <Breaks when />
        </ViewErrorBoundary>
      </LanguageProvider>,
    );
    expect(screen.getByText(en.crash.body)).toBeTruthy();
  });
});
