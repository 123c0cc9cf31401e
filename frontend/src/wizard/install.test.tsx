import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { StepRecord } from "../bridge/types";
import { LanguageProvider } from "../i18n/language";
import { dictionaries } from "../i18n/texts";
import { clampConcurrency } from "./InstallStep";
import { cutUtf16, reportSteps } from "./reportSteps";
import { StepList } from "./StepList";

const rec = (id: string, status: StepRecord["status"], extra: Partial<StepRecord> = {}): StepRecord => ({
  id,
  status,
  duration_ms: 10,
  ...extra,
});

describe("reportSteps", () => {
  it("puts download first, groups in their order and leaves out precheck and absent groups", () => {
    const steps = reportSteps([
      rec("register", "ok"),
      rec("verify", "ok"),
      rec("precheck", "ok"),
      rec("props", "ok"),
      rec("launch", "ok"),
    ]);
    expect(steps).toEqual([
      { step: "download", result: "ok" },
      { step: "connect", result: "ok", duration_ms: 10 },
      { step: "set_home", result: "ok", duration_ms: 20 },
      { step: "pair", result: "ok", duration_ms: 10 },
    ]);
    expect(Object.keys(steps[1])).toEqual(["step", "result", "duration_ms"]);
  });

  it.each<[string, StepRecord[], { result: string; detail?: string }]>([
    [
      "warn counts as failed",
      [rec("launch", "ok"), rec("verify", "warn", { code: "home_not_set" })],
      { result: "failed", detail: "home_not_set" },
    ],
    ["all skipped", [rec("launch", "skipped"), rec("verify", "skipped")], { result: "skipped" }],
    ["skipped and ok", [rec("launch", "ok"), rec("verify", "skipped")], { result: "ok" }],
    [
      "detail of a member without code",
      [
        rec("launch", "fail", { detail: "Error: no activity" }),
        rec("verify", "skipped", { detail: "after a failure" }),
      ],
      { result: "failed", detail: "Error: no activity; after a failure" },
    ],
    [
      "ok member's detail is left out",
      [rec("launch", "ok", { detail: "fine" }), rec("verify", "fail", { code: "timeout", detail: "x" })],
      { result: "failed", detail: "timeout" },
    ],
  ])("%s", (_name, records, expected) => {
    const { step, duration_ms, ...rest } = reportSteps(records)[1];
    expect(step).toBe("set_home");
    expect(duration_ms).toBe(20);
    expect(rest).toEqual(expected);
  });

  it("caps the duration at one hour and the detail at 500 code units", () => {
    const [, group] = reportSteps([rec("install", "fail", { duration_ms: 3_700_000, detail: "x".repeat(600) })]);
    expect(group.duration_ms).toBe(3_600_000);
    expect(group.detail).toHaveLength(500);
  });

  it("never cuts a surrogate pair in two", () => {
    expect(cutUtf16("a".repeat(499) + "😀b", 500)).toBe("a".repeat(499));
    expect(cutUtf16("a".repeat(498) + "😀b", 500)).toBe("a".repeat(498) + "😀");
    expect(cutUtf16("short", 500)).toBe("short");
  });
});

describe("TVs at once", () => {
  it.each([
    ["4", 4],
    ["1", 1],
    ["8", 8],
    ["9", 8],
    ["0", 1],
    ["-3", 1],
    ["", 1],
    ["abc", 1],
    ["2.7", 2],
  ])("%j → %i", (text, value) => {
    expect(clampConcurrency(text)).toBe(value);
  });
});

describe("StepList", () => {
  const en = dictionaries.en;
  const show = (
    records: StepRecord[],
    options: {
      running?: boolean;
      live?: { step: string; command: string; since: number } | null;
      rerun?: boolean;
    } = {},
  ) =>
    render(
      <LanguageProvider initial="en">
        <StepList
          records={records}
          running={options.running ?? false}
          live={options.live ?? null}
          rerun={options.rerun ?? false}
        />
      </LanguageProvider>,
    );

  it.each([
    [
      { command: "pm install", timeout_secs: 120, duration_ms: 5000 },
      "Install APK: the TV did not answer pm install within 120 seconds.",
    ],
    [
      { command: "pm install", duration_ms: 44_600 },
      "Install APK: the TV did not answer pm install within 45 seconds.",
    ],
  ])("writes the time-out of %j", (extra, start) => {
    show([rec("install", "fail", { code: "timeout", ...extra })]);
    const line = screen.getByText(
      (_content, element) => element?.tagName === "P" && element.textContent!.startsWith(start),
    );
    expect(line.querySelector("code")?.textContent).toBe("pm install");
  });

  it("shows the hint of a time-out without command, and of an unknown code", () => {
    show([rec("install", "fail", { code: "timeout" }), rec("launch", "warn", { code: "brand_new_code" })]);
    expect(screen.getByText(en.hints.timeout)).toBeTruthy();
    expect(screen.getByText(en.hints.unknown)).toBeTruthy();
  });

  it("shows the live command with its text and seconds", () => {
    show([rec("props", "ok")], {
      running: true,
      live: { step: "precheck", command: "dumpsys account", since: Date.now() - 3_900 },
    });
    expect(screen.getByRole("status").textContent).toBe(
      "Precheck · Checking the accounts on the TV · dumpsys account · 3 s",
    );
  });

  it("keeps a re-run step's earlier record, icon and hint, under its live line", () => {
    const { container } = show([rec("device_owner", "fail", { code: "accounts_present" })], {
      running: true,
      rerun: true,
      live: { step: "device_owner", command: "dpm set-device-owner", since: Date.now() },
    });
    expect(screen.getByRole("status").textContent).toBe(
      "Device Owner · Setting Device Owner · dpm set-device-owner · 0 s",
    );
    expect(screen.getByText(en.hints.accounts_present)).toBeTruthy();
    const ownerItem = screen.getByText(en.stepNames.device_owner, { selector: "span" }).closest("li")!;
    expect(ownerItem.querySelector(".text-danger")).not.toBeNull();
    expect(container.querySelectorAll(".loading").length).toBe(0);
  });
});
