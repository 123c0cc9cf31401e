import { act, renderHook, waitFor } from "@testing-library/react";
import type { FormEvent } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { createBackendBridge } from "../bridge/backend";
import { OperationTracker } from "../bridge/tracker";
import type { DeviceEntry } from "../bridge/types";
import { clearRecentErrors, recentErrors } from "../diag/errors";
import { installFakeShell } from "../../test/fakes/shell";
import { useAddressConnect } from "./addressConnect";

const submitEvent = { preventDefault() {} } as FormEvent;

function connectHook(busy = false) {
  const backend = installFakeShell();
  const bridge = createBackendBridge(undefined, undefined, new OperationTracker());
  const connected: DeviceEntry[] = [];
  const view = renderHook(() => useAddressConnect({ bridge, onConnected: (d) => connected.push(d), busy }));
  return { backend, view, connected };
}

describe("useAddressConnect", () => {
  afterEach(() => clearRecentErrors());

  it.each([
    { typed: " 192.168.1.7 ", busy: false, failure: null, sent: { ip: "192.168.1.7", port: 5555 }, error: null },
    { typed: "192.168.1.20:37145", busy: false, failure: null, sent: { ip: "192.168.1.20", port: 37145 }, error: null },
    { typed: "1.2.3.4:0", busy: false, failure: null, sent: null, error: null },
    { typed: "192.168.1.7", busy: true, failure: null, sent: null, error: null },
    {
      typed: "192.168.1.7",
      busy: false,
      failure: "unauthorized",
      sent: { ip: "192.168.1.7", port: 5555 },
      error: "unauthorized",
    },
    {
      typed: "192.168.1.7",
      busy: false,
      failure: "timeout: adb (60 s)",
      sent: { ip: "192.168.1.7", port: 5555 },
      error: "generic",
    },
  ])("$typed (busy $busy, failing with $failure)", async ({ typed, busy, failure, sent, error }) => {
    const { backend, view, connected } = connectHook(busy);
    if (failure)
      backend.script("device_connect", () => {
        throw failure;
      });
    act(() => view.result.current.setAddress(typed));
    expect(view.result.current.address).toBe(typed.trim());
    await act(async () => view.result.current.submit(submitEvent));
    await waitFor(() => expect(view.result.current.connecting).toBe(false));
    const calls = backend.calls.filter((c) => c.cmd === "device_connect").map((c) => c.args);
    expect(calls).toEqual(sent ? [{ ...sent, waitSecs: null }] : []);
    expect(connected.map((d) => d.serial)).toEqual(sent && !failure ? [`${sent.ip}:${sent.port}`] : []);
    expect(view.result.current.error).toBe(error);
    expect(recentErrors().map((line) => line.slice(9))).toEqual(error ? [`connect: ${error}`] : []);
  });

  it("says while the TV asks to allow debugging, until the connect ends", async () => {
    const { backend, view, connected } = connectHook();
    let allowed = () => {};
    backend.script("device_connect", async (args, ctx) => {
      const target = `${args.ip}:${args.port}`;
      await ctx.emit("device://connect-progress", { target, stage: "auth_pending", waitSecs: 60 });
      await new Promise<void>((resolve) => (allowed = resolve));
      return { serial: target, transport: "tcp", state: "device" };
    });
    act(() => void view.result.current.connect("192.168.1.7", 5555));
    await waitFor(() => expect(view.result.current.waiting).toBe(true));
    expect(view.result.current.connecting).toBe(true);
    await act(async () => allowed());
    await waitFor(() => expect(view.result.current.connecting).toBe(false));
    expect(view.result.current.waiting).toBe(false);
    expect(connected.map((d) => d.serial)).toEqual(["192.168.1.7:5555"]);
  });
});
