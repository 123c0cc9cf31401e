import { describe, expect, it } from "vitest";
import type { ReportRow } from "../csv/documents";
import { dictionaries } from "../i18n/texts";
import { appsQueuedText, buildReportRows, rowHint, sortReportRows } from "./reportRows";
import { freshRun, initialWizardState, type WizardState } from "./state";

const en = dictionaries.en;
const row = (room: string): ReportRow => ({
  room,
  serial: room,
  model: "",
  androidVersion: "",
  appVersion: "",
  result: "ok",
  deviceId: "",
  steps: {},
  appsQueued: "",
  hint: "",
});

describe("report rows", () => {
  it("sorts rooms by their numbers, a TV without a room first", () => {
    expect(sortReportRows(["101", "12", "", "9", "A2", "A10"].map(row)).map((r) => r.room)).toEqual([
      "",
      "9",
      "12",
      "101",
      "A2",
      "A10",
    ]);
  });

  it.each<[string, Partial<WizardState>, { ok: boolean; deviceId: string | null }, string]>([
    [
      "failed run",
      { appsQueue: { status: "done", error: null, byDevice: { d: ["x"] } } },
      { ok: false, deviceId: "d" },
      "",
    ],
    [
      "no device id",
      { appsQueue: { status: "failed", error: "queueFailed", byDevice: {} } },
      { ok: true, deviceId: null },
      "",
    ],
    [
      "queue failed",
      { appsQueue: { status: "failed", error: "queueFailed", byDevice: {} } },
      { ok: true, deviceId: "d" },
      en.report.appsFailed,
    ],
    ["not queued yet", {}, { ok: true, deviceId: "d" }, ""],
    [
      "names from the list, else the package",
      {
        apps: [{ package: "x", name: "Example TV", version_code: 1, size_bytes: 1, targeted: false }],
        appsQueue: { status: "done", error: null, byDevice: { d: ["x", "y.pkg"] } },
      },
      { ok: true, deviceId: "d" },
      "Example TV; y.pkg",
    ],
  ])("apps queued: %s", (_name, wizard, run, expected) => {
    expect(appsQueuedText({ ...initialWizardState, ...wizard }, run, en)).toBe(expected);
  });

  it("builds each TV's row with the hint of its first failure, else its first warning", () => {
    const wizard: WizardState = {
      ...initialWizardState,
      release: { version_code: 10500, version_name: null, url: "", sha256: "", size_bytes: 0 },
      runs: {
        a: {
          ...freshRun(),
          roomNumber: "12",
          done: true,
          ok: true,
          deviceId: "d-a",
          props: { serial: "S", model: "BRAVIA", manufacturer: "", androidVersion: "11", sdk: 30 },
          steps: [
            { id: "verify", status: "warn", code: "home_not_set", duration_ms: 1 },
            { id: "register", status: "ok", duration_ms: 1 },
          ],
        },
        b: {
          ...freshRun(),
          roomNumber: "9",
          done: true,
          steps: [
            { id: "launch", status: "warn", code: "launch_failed", duration_ms: 1 },
            { id: "register", status: "fail", code: "room_not_contracted", duration_ms: 1 },
          ],
        },
      },
    };
    expect(buildReportRows(wizard, en)).toEqual([
      {
        room: "9",
        serial: "b",
        model: "",
        androidVersion: "",
        appVersion: "10500",
        result: "failed",
        deviceId: "",
        steps: { launch: "warn", register: "fail" },
        appsQueued: "",
        hint: en.hints.room_not_contracted,
      },
      {
        room: "12",
        serial: "a",
        model: "BRAVIA",
        androidVersion: "11",
        appVersion: "10500",
        result: "ok",
        deviceId: "d-a",
        steps: { verify: "warn", register: "ok" },
        appsQueued: "",
        hint: en.hints.home_not_set,
      },
    ]);
  });

  const step = (id: string, status: "ok" | "warn" | "fail", code?: string) => ({
    id,
    status,
    duration_ms: 1,
    ...(code ? { code } : {}),
  });
  it.each<[string, Parameters<typeof rowHint>[0], string]>([
    ["an ok TV whose report was sent", { steps: [step("verify", "ok")], reportSent: true }, ""],
    ["an ok TV not reported yet", { steps: [step("verify", "ok")], reportSent: null }, ""],
    [
      "an ok TV whose report was not sent",
      { steps: [step("verify", "ok")], reportSent: false },
      en.install.reportNotSent,
    ],
    [
      "a warning and an unsent report",
      { steps: [step("verify", "warn", "home_not_set")], reportSent: false },
      `${en.hints.home_not_set} ${en.install.reportNotSent}`,
    ],
    ["a failure, reported", { steps: [step("install", "fail", "timeout")], reportSent: true }, en.hints.timeout],
    [
      "an interrupted step",
      { steps: [step("install", "fail", "interrupted")], reportSent: false },
      `${en.hints.interrupted} ${en.install.reportNotSent}`,
    ],
  ])("row hint: %s", (_name, run, expected) => {
    expect(rowHint(run, en)).toBe(expected);
  });

  it("takes the app version of a recovered run", () => {
    const wizard: WizardState = {
      ...initialWizardState,
      recovered: { release: { version_code: 10500, version_name: "1.5.0" }, interrupted: [] },
      runs: { a: { ...freshRun(), done: true, reportSent: false, steps: [step("verify", "ok")] } },
    };
    expect(buildReportRows(wizard, en)).toMatchObject([{ appVersion: "1.5.0", hint: en.install.reportNotSent }]);
  });
});
