import { describe, expect, it } from "vitest";
import type { DeviceEntry } from "../bridge/types";
import { initialWorkspaceState, workspaceReducer, type WorkspaceAction, type WorkspaceState } from "./state";

const tv = (serial: string, state: DeviceEntry["state"] = "device", model?: string): DeviceEntry => ({
  serial,
  transport: serial.includes(":") ? "tcp" : "usb",
  state,
  ...(model ? { model } : {}),
});
const A = tv("192.168.1.7:5555");
const B = tv("192.168.1.8:5555");
const C = tv("USB123");
const run = (actions: WorkspaceAction[], from: WorkspaceState = initialWorkspaceState) =>
  actions.reduce(workspaceReducer, from);
const pick = (state: WorkspaceState) => ({
  devices: state.devices.map((d) => `${d.serial}/${d.state}`),
  active: state.active,
  selected: state.selected,
});

describe("workspaceReducer", () => {
  it.each<[string, WorkspaceAction[], ReturnType<typeof pick>]>([
    [
      "the first usable TV connected becomes active",
      [{ type: "deviceConnected", device: A }],
      { devices: [`${A.serial}/device`], active: A.serial, selected: [] },
    ],
    [
      "a second TV leaves the first active",
      [
        { type: "deviceConnected", device: A },
        { type: "deviceConnected", device: B },
      ],
      { devices: [`${A.serial}/device`, `${B.serial}/device`], active: A.serial, selected: [] },
    ],
    [
      "an unauthorised TV is listed but never active",
      [{ type: "deviceConnected", device: tv("X", "unauthorized") }],
      { devices: ["X/unauthorized"], active: null, selected: [] },
    ],
    [
      "connecting a known serial again moves it to the end",
      [
        { type: "deviceConnected", device: A },
        { type: "deviceConnected", device: B },
        { type: "deviceConnected", device: tv(A.serial, "device", "New") },
      ],
      { devices: [`${B.serial}/device`, `${A.serial}/device`], active: A.serial, selected: [] },
    ],
    [
      "a listing replaces known entries in place and appends new ones",
      [
        { type: "deviceConnected", device: A },
        { type: "deviceConnected", device: B },
        { type: "devicesListed", devices: [C, tv(A.serial, "offline")] },
      ],
      { devices: [`${A.serial}/offline`, `${B.serial}/device`, "USB123/device"], active: A.serial, selected: [] },
    ],
    [
      "a listing that leaves the active TV out changes nothing about it",
      [
        { type: "deviceConnected", device: A },
        { type: "devicesListed", devices: [B] },
      ],
      { devices: [`${A.serial}/device`, `${B.serial}/device`], active: A.serial, selected: [] },
    ],
    [
      "an offline active TV stays active and selected",
      [
        { type: "deviceConnected", device: A },
        { type: "mode", mode: "multi" },
        { type: "devicesListed", devices: [tv(A.serial, "offline")] },
      ],
      { devices: [`${A.serial}/offline`], active: A.serial, selected: [A.serial] },
    ],
    [
      "removing the active TV moves the mark to the first usable one left",
      [
        { type: "deviceConnected", device: tv("U", "unauthorized") },
        { type: "deviceConnected", device: A },
        { type: "deviceConnected", device: B },
        { type: "deviceRemoved", serial: A.serial },
      ],
      { devices: ["U/unauthorized", `${B.serial}/device`], active: B.serial, selected: [] },
    ],
    [
      "removing the last usable TV leaves none active and drops it from the selection",
      [
        { type: "deviceConnected", device: A },
        { type: "selectAll", on: true },
        { type: "deviceRemoved", serial: A.serial },
      ],
      { devices: [], active: null, selected: [] },
    ],
    [
      "activate and toggle ignore unusable TVs",
      [
        { type: "deviceConnected", device: A },
        { type: "devicesListed", devices: [tv("O", "offline")] },
        { type: "activate", serial: "O" },
        { type: "toggleSelected", serial: "O" },
        { type: "activate", serial: "nope" },
      ],
      { devices: [`${A.serial}/device`, "O/offline"], active: A.serial, selected: [] },
    ],
    [
      "toggle appends in choosing order and removes again",
      [
        { type: "devicesListed", devices: [A, B, C] },
        { type: "toggleSelected", serial: C.serial },
        { type: "toggleSelected", serial: A.serial },
        { type: "toggleSelected", serial: B.serial },
        { type: "toggleSelected", serial: A.serial },
      ],
      {
        devices: [`${A.serial}/device`, `${B.serial}/device`, "USB123/device"],
        active: A.serial,
        selected: [C.serial, B.serial],
      },
    ],
    [
      "select all takes the usable TVs in list order; off empties",
      [
        { type: "devicesListed", devices: [tv("U", "unauthorized"), B, A] },
        { type: "selectAll", on: true },
      ],
      {
        devices: ["U/unauthorized", `${B.serial}/device`, `${A.serial}/device`],
        active: B.serial,
        selected: [B.serial, A.serial],
      },
    ],
    [
      "multi mode with nothing selected selects the active TV; back and forth keeps the selection",
      [
        { type: "devicesListed", devices: [A, B] },
        { type: "mode", mode: "multi" },
        { type: "toggleSelected", serial: B.serial },
        { type: "mode", mode: "single" },
        { type: "mode", mode: "multi" },
      ],
      { devices: [`${A.serial}/device`, `${B.serial}/device`], active: A.serial, selected: [A.serial, B.serial] },
    ],
    [
      "reset returns to the start",
      [{ type: "devicesListed", devices: [A] }, { type: "selectAll", on: true }, { type: "reset" }],
      { devices: [], active: null, selected: [] },
    ],
  ])("%s", (_name, actions, expected) => {
    expect(pick(run(actions))).toEqual(expected);
  });

  it("changes tab and mode without touching the devices, and never the old state", () => {
    const before = run([{ type: "devicesListed", devices: [A] }]);
    const frozen = structuredClone(before);
    const after = run(
      [
        { type: "tab", tab: "history" },
        { type: "mode", mode: "multi" },
      ],
      before,
    );
    expect([after.tab, after.mode, after.selected]).toEqual(["history", "multi", [A.serial]]);
    expect(before).toEqual(frozen);
    expect(run([{ type: "selectAll", on: false }], after).selected).toEqual([]);
    expect(workspaceReducer(initialWorkspaceState, { type: "mode", mode: "multi" }).selected).toEqual([]);
  });
});

describe("the console's batch", () => {
  const batchOf = (actions: WorkspaceAction[]) => {
    const { running, results } = run(actions).batch;
    return {
      running,
      results: Object.fromEntries(
        Object.entries(results).map(([serial, r]) => [serial, r === "pending" ? r : r.status]),
      ),
    };
  };
  it.each<[string, WorkspaceAction[], ReturnType<typeof batchOf>]>([
    [
      "starts with every TV waiting",
      [{ type: "batchStarted", serials: ["a", "b"] }],
      { running: true, results: { a: "pending", b: "pending" } },
    ],
    [
      "takes outcomes of its own TVs only",
      [
        { type: "batchStarted", serials: ["a"] },
        { type: "batchOutcome", outcome: { serial: "a", status: "fail" } },
        { type: "batchOutcome", outcome: { serial: "z", status: "ok" } },
      ],
      { running: true, results: { a: "fail" } },
    ],
    [
      "refuses a second batch while one runs",
      [
        { type: "batchStarted", serials: ["a"] },
        { type: "batchStarted", serials: ["b"] },
      ],
      { running: true, results: { a: "pending" } },
    ],
    ["an empty selection starts nothing", [{ type: "batchStarted", serials: [] }], { running: false, results: {} }],
    [
      "after it finished its results stay until the next batch replaces them",
      [
        { type: "batchStarted", serials: ["a"] },
        { type: "batchOutcome", outcome: { serial: "a", status: "ok" } },
        { type: "batchFinished" },
        { type: "tab", tab: "remote" },
        { type: "tab", tab: "install" },
      ],
      { running: false, results: { a: "ok" } },
    ],
    [
      "a new batch after the last one finished",
      [{ type: "batchStarted", serials: ["a"] }, { type: "batchFinished" }, { type: "batchStarted", serials: ["b"] }],
      { running: true, results: { b: "pending" } },
    ],
  ])("%s", (_name, actions, expected) => {
    expect(batchOf(actions)).toEqual(expected);
  });
});
