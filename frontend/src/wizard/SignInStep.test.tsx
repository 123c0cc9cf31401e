import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { AuthTransport } from "../api/auth";
import { InstallerApiClient } from "../api/client";
import { LanguageProvider } from "../i18n/language";
import { dictionaries } from "../i18n/texts";
import { SessionManager } from "../session/manager";
import { createMockServer, type Fault, type RouteName } from "../../test/fakes/mock-server.mjs";
import { FakeStore } from "../../test/fakes/store";
import { SignInStep } from "./SignInStep";

const BASE = "https://api.test";
const id = dictionaries.id;

function signIn(faults: Array<[RouteName, Fault]>) {
  const server = createMockServer();
  for (const [route, fault] of faults) server.fail(route, fault);
  const store = new FakeStore();
  const session = new SessionManager(store, new AuthTransport(server.fetch));
  const onLoggedIn = vi.fn();
  render(
    <LanguageProvider>
      <SignInStep
        client={new InstallerApiClient(BASE, session.hooks, server.fetch)}
        session={session}
        server={BASE}
        setServer={() => undefined}
        notice={null}
        onLoggedIn={onLoggedIn}
      />
    </LanguageProvider>,
  );
  fireEvent.change(screen.getByLabelText(id.login.email), { target: { value: "tech@example.com" } });
  fireEvent.change(screen.getByLabelText(id.login.password), { target: { value: "hunter2-pass" } });
  fireEvent.click(screen.getByRole("button", { name: id.login.submit }));
  return { server, store, onLoggedIn };
}

describe("sign-in errors", () => {
  it.each<[string, Array<[RouteName, Fault]>, string]>([
    ["401 at login", [["login", { status: 401 }]], id.login.failed],
    ["403 at login", [["login", { status: 403 }]], id.login.failed],
    [
      "400 then 422 at login",
      [
        ["login", { status: 400 }],
        ["login", { status: 422 }],
      ],
      id.login.failed,
    ],
    ["403 at /me", [["me", { status: 403 }]], id.login.failed],
    ["500 at login", [["login", { status: 500 }]], id.login.offline],
    ["a dropped connection", [["login", { drop: true }]], id.login.offline],
    ["502 at /me", [["me", { status: 502, shape: "html" }]], id.login.offline],
    ["a 204 /me", [["me", { status: 204 }]], id.login.unexpected],
    ["an empty /me", [["me", { status: 200, shape: "empty" }]], id.login.unexpected],
    ["properties as text at /me", [["me", { status: 200, body: { properties: "abc" } }]], id.login.unexpected],
    [
      "a property without name at /me",
      [["me", { status: 200, body: { properties: [{ id: "p", name: null, property_type: "hotel" }] } }]],
      id.login.unexpected,
    ],
    ["a login answer without token", [["login", { status: 200, body: { expires_in: 60 } }]], id.login.unexpected],
  ])("%s", async (_name, faults, text) => {
    const { onLoggedIn } = signIn(faults);
    expect((await screen.findByRole("alert")).textContent).toBe(text);
    expect(onLoggedIn).not.toHaveBeenCalled();
    // The fields keep what was typed.
    expect((screen.getByLabelText(id.login.password) as HTMLInputElement).value).toBe("hunter2-pass");
  });

  it.each<[string, Fault]>([
    ["a 500", { status: 500 }],
    ["a 204", { status: 204 }],
  ])("signs out the session stored before /me failed with %s", async (_name, fault) => {
    const { server, store } = signIn([["me", fault]]);
    await screen.findByRole("alert");
    expect(store.sets).toHaveLength(1);
    expect(store.value).toBeNull();
    expect(server.requests("logout")).toHaveLength(1);
  });

  it("hands over the account and clears the password", async () => {
    const { onLoggedIn } = signIn([]);
    await vi.waitFor(() =>
      expect(onLoggedIn).toHaveBeenCalledWith({ properties: expect.any(Array) }, "tech@example.com"),
    );
    expect((screen.getByLabelText(id.login.password) as HTMLInputElement).value).toBe("");
  });
});
