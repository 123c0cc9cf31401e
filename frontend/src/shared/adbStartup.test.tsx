import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createBackendBridge } from "../bridge/backend";
import { OperationTracker } from "../bridge/tracker";
import { clearRecentErrors, recentErrors } from "../diag/errors";
import { installFakeShell } from "../../test/fakes/shell";
import { useAdbStartup } from "./adbStartup";

const STARTUP = ["platform_info", "ensure_adb"];

describe("useAdbStartup", () => {
  afterEach(() => clearRecentErrors());

  it.each([
    {
      name: "lists at once when the tools are there",
      usb: true,
      ready: true,
      fails: null,
      calls: ["platform_info"],
      lists: 1,
      recorded: [],
    },
    {
      name: "fetches the missing tools, then lists",
      usb: true,
      ready: false,
      fails: null,
      calls: STARTUP,
      lists: 1,
      recorded: [],
    },
    {
      name: "without USB neither fetches nor lists",
      usb: false,
      ready: false,
      fails: null,
      calls: ["platform_info"],
      lists: 0,
      recorded: [],
    },
    {
      name: "a failed platform query ends it",
      usb: true,
      ready: false,
      fails: "platform_info",
      calls: ["platform_info"],
      lists: 0,
      recorded: ["adb: no shell"],
    },
    {
      name: "a failed fetch of the tools lists nothing",
      usb: true,
      ready: false,
      fails: "ensure_adb",
      calls: STARTUP,
      lists: 0,
      recorded: ["adb: no shell"],
    },
    {
      name: "a failed listing is recorded",
      usb: true,
      ready: true,
      fails: "list",
      calls: ["platform_info"],
      lists: 1,
      recorded: ["adb: no shell"],
    },
  ])("$name", async ({ usb, ready, fails, calls, lists, recorded }) => {
    const backend = installFakeShell();
    const platform = { ...backend.state.platform, usb, adbReady: ready };
    backend.state.platform = platform;
    for (const cmd of ["platform_info", "ensure_adb"] as const)
      if (fails === cmd)
        backend.script(cmd, () => {
          throw "no shell";
        });
    const bridge = createBackendBridge(undefined, undefined, new OperationTracker());
    let listed = 0;
    const view = renderHook(() =>
      useAdbStartup(bridge, async () => {
        listed++;
        if (fails === "list") throw "no shell";
      }),
    );
    await waitFor(() => expect(backend.calls.map((c) => c.cmd)).toEqual(calls));
    await act(async () => {});
    expect(listed).toBe(lists);
    expect(recentErrors().map((line) => line.slice(9))).toEqual(recorded);
    expect(view.result.current).toEqual({
      platform: fails === "platform_info" ? null : platform,
      fetchingTools: false,
    });
  });

  it("says while the tools are fetched, and starts nothing more once the view is gone", async () => {
    const backend = installFakeShell();
    backend.state.platform = { ...backend.state.platform, usb: true, adbReady: false };
    let fetched = () => {};
    backend.script("ensure_adb", () => new Promise<null>((resolve) => (fetched = () => resolve(null))));
    const bridge = createBackendBridge(undefined, undefined, new OperationTracker());
    let listed = 0;
    const view = renderHook(() => useAdbStartup(bridge, async () => void listed++));
    await waitFor(() => expect(view.result.current.fetchingTools).toBe(true));
    view.unmount();
    await act(async () => fetched());
    expect(listed).toBe(0);
  });
});
