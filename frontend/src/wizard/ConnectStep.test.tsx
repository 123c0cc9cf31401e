import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { InstallerApiClient } from "../api/client";
import { createBackendBridge } from "../bridge/backend";
import { OperationTracker } from "../bridge/tracker";
import { clearRecentErrors, recentErrors } from "../diag/errors";
import { LanguageProvider } from "../i18n/language";
import { dictionaries } from "../i18n/texts";
import { installFakeShell } from "../../test/fakes/shell";
import { InstallJournal } from "./journal";
import { ConnectStep } from "./ConnectStep";
import { initialWizardState, type WizardState } from "./state";

const id = dictionaries.id;

function connectStep() {
  const backend = installFakeShell();
  const dispatch = vi.fn();
  const wizard: WizardState = { ...initialWizardState, step: "connect" };
  render(
    <LanguageProvider>
      <ConnectStep
        wizard={wizard}
        dispatch={dispatch}
        bridge={createBackendBridge(undefined, undefined, new OperationTracker())}
        client={
          new InstallerApiClient("https://api.test", {
            token: () => null,
            ensureFresh: async () => "ok",
            refresh: async () => "ok",
          })
        }
        journal={new InstallJournal(() => null)}
      />
    </LanguageProvider>,
  );
  return { backend, dispatch };
}

describe("connect by address", () => {
  afterEach(() => clearRecentErrors());

  it.each([
    ["unauthorized", id.pairing.errors.unauthorized],
    ["auth_pending", id.pairing.errors.auth_pending],
    ["timeout: adb (60 s)", id.connect.connectFailed],
  ])("words the failure %j and records its code", async (failure, text) => {
    const { backend, dispatch } = connectStep();
    backend.script("device_connect", () => {
      throw failure;
    });
    fireEvent.change(screen.getByLabelText(id.connect.ip), { target: { value: " 192.168.1.7:5555 " } });
    fireEvent.click(screen.getByRole("button", { name: id.connect.connect }));
    expect((await screen.findByText(text)).textContent).toBe(text);
    expect(backend.calls.find((c) => c.cmd === "device_connect")?.args).toEqual({
      ip: "192.168.1.7",
      port: 5555,
      waitSecs: null,
    });
    expect(recentErrors()).toEqual([
      expect.stringMatching(
        new RegExp(` connect: ${failure === "unauthorized" || failure === "auth_pending" ? failure : "generic"}$`),
      ),
    ]);
    expect(dispatch).not.toHaveBeenCalled();
  });
});
