import { render, screen, fireEvent, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearRecentErrors, recentErrors, recordError } from "./errors";
import { DiagnosticsReport, systemName } from "./report";
import { cleanField, scrubText } from "./scrub";
import { copyToClipboard } from "./clipboard";
import { CopyDiagnosticsButton } from "./CopyDiagnosticsButton";
import { LanguageProvider } from "../i18n/language";
import { consoleDiagnostics, wizardDiagnostics } from "./context";
import { installFakeShell } from "../../test/fakes/shell";

describe("scrubText", () => {
  it.each([
    ["jwt", "auth eyJhbGciOiJI.eyJzdWIiOiIx.sig-_x done", "auth <token> done"],
    ["bearer keeps the word", "Bearer x.y", "Bearer <redacted>"],
    ["bearer lower case", "header bearer   abc", "header bearer <redacted>"],
    ["code before six digits", "code=123456", "code=<redacted>"],
    ["lone six digits", "pin is 123456 ok", "pin is <6 digits> ok"],
    ["named with spaces", "password : hunter2 next", "password : <redacted> next"],
    ["quoted value", 'secret="two words" x', "secret=<redacted> x"],
    ["json member", '{"password":"hunter2","email_ok":true}', '{"password":"<redacted>","email_ok":true}'],
    ["json code", '{"code":"123456"}', '{"code":"<redacted>"}'],
    ["json access token", '{"access_token":"at-xyz"}', '{"access_token":"<redacted>"}'],
    ["not a whole word", "monkey=banana", "monkey=banana"],
    [
      "launcher extra",
      "am start --es iptv.activation_code K7M2QX --ei iptv.room 12",
      "am start --es iptv.activation_code <redacted> --ei iptv.room <redacted>",
    ],
    ["uuid", "id 123e4567-E89B-12d3-a456-426614174000 end", "id <uuid> end"],
    ["email", "user tech.one+x@hotel-mail.co.id failed", "user <email> failed"],
    ["40 lower-case and digits", "t " + "ab12".repeat(10), "t <redacted>"],
    ["40 letters stay", "t " + "abcd".repeat(10), "t " + "abcd".repeat(10)],
    ["base64 padding", "x " + "Ab1/".repeat(8) + "==", "x <redacted>"],
    ["activation code", "show ABC234 now", "show <code> now"],
    ["six capitals stay", "ABCDEF", "ABCDEF"],
    ["digits 0 and 1 stay", "AB1234", "AB1234"],
    ["I and O stay", "ABCIO2", "ABCIO2"],
  ])("%s", (_n, input, output) => {
    expect(scrubText(input)).toBe(output);
  });
});

describe("cleanField", () => {
  it.each([
    ["  Sony\u00a0Bravia ✓ ", 60, "SonyBravia"],
    ["", 60, "-"],
    [null, 60, "-"],
    ["abcdef", 3, "abc"],
  ])("%j cut to %i", (input, width, output) => {
    expect(cleanField(input as string | null, width)).toBe(output);
  });
});

describe("recent errors", () => {
  beforeEach(() => clearRecentErrors());

  it("keeps the ten newest, oldest first, scrubbed and cut", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-04T05:06:07.890Z"));
    for (let i = 1; i <= 11; i += 1) recordError("connect", `failure ${i}`);
    recordError("register", { password: "pw", n: "x".repeat(400) });
    const list = recentErrors();
    expect(list).toHaveLength(10);
    expect(list[0]).toBe("05:06:07 connect: failure 3");
    expect(list[9].startsWith('05:06:07 register: {"password":"<redacted>"')).toBe(true);
    expect(list[9].length).toBe("05:06:07 register: ".length + 300);
    vi.useRealTimers();
  });

  it("reads error objects by their message", () => {
    recordError("adb", new Error("adb not ready"));
    expect(recentErrors()[0]).toMatch(/ adb: adb not ready$/);
  });
});

describe("DiagnosticsReport", () => {
  it("lays out a small wizard fixture", () => {
    const text = DiagnosticsReport({
      now: new Date("2026-03-04T05:06:07.890Z"),
      installerVersion: "0.1.8",
      platform: "desktop",
      userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15",
      context: "wizard",
      tvs: [
        {
          serial: "192.168.1.7:5555",
          model: "BRAVIA 4K",
          androidVersion: "11",
          appVersion: null,
          steps: [
            { id: "props", status: "ok", duration_ms: 1200, detail: "fine, not printed" },
            {
              id: "install",
              status: "fail",
              code: "install_failed",
              duration_ms: 2500,
              command: "pm install",
              detail: "line one\n\n  line two " + "z ".repeat(150),
            },
            {
              id: "device_owner",
              status: "fail",
              code: "timeout",
              duration_ms: 30000,
              command: "dpm set-device-owner",
              timeout_secs: 30,
              accounts: { before: 2, types: ["com.google", "tech@example.com"] },
            },
          ],
        },
        { serial: "R58N", model: null, androidVersion: null, appVersion: null },
      ],
      notes: ["wizard step: install", "release 1.5.0 (10500)"],
      errors: [],
    });
    const detail = ("line one line two " + "z ".repeat(150)).slice(0, 200);
    expect(text.split("\n")).toEqual([
      "Tarsel Installer diagnostics",
      "time: 2026-03-04T05:06:07.890Z",
      "installer: 0.1.8 (desktop)",
      "phone/pc: Linux",
      "context: wizard",
      "tvs: 2",
      "TV 1: 192.168.1.7:5555 · BRAVIA 4K · Android 11 · app -",
      "  props ok 1.2 s",
      `  install fail install_failed 2.5 s [pm install] — ${detail}`,
      "  device_owner fail timeout 30.0 s [dpm set-device-owner] (timeout 30 s)",
      "    accounts 2 (com.google,<email>) · factory reset needed",
      "TV 2: R58N · - · Android - · app -",
      "recent:",
      "  wizard step: install",
      "  release 1.5.0 (10500)",
      "errors: none",
    ]);
  });

  it("lists errors under errors:", () => {
    const text = DiagnosticsReport({
      installerVersion: "",
      platform: "desktop",
      userAgent: "",
      context: "workspace",
      tvs: [],
      errors: ["a", "b"],
    });
    expect(text.split("\n").slice(-3)).toEqual(["errors:", "  a", "  b"]);
    expect(text).toContain("installer: - (desktop)");
  });

  it.each([
    ["Mozilla/5.0 (Linux; Android 12.1; TV) AppleWebKit", "Android 12.1"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64)", "Windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", "macOS"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "Linux"],
    ["curl/8", "unknown"],
  ])("names the system of %s", (ua, name) => {
    expect(systemName(ua)).toBe(name);
  });
});

describe("context builders", () => {
  beforeEach(() => {
    clearRecentErrors();
    installFakeShell();
  });

  it("builds the wizard text from runs and the release", async () => {
    const text = await wizardDiagnostics({
      step: "install",
      devices: [{ serial: "a", model: "Entry model" }, { serial: "b" }],
      runs: { a: { props: { model: "Run model", androidVersion: "11" }, steps: [] } },
      release: { version_name: null, version_code: 10500 },
    });
    expect(text).toContain("installer: 0.1.8 (desktop)");
    expect(text).toContain("TV 1: a · Run model · Android 11 · app -");
    expect(text).toContain("TV 2: b · - · Android - · app -");
    expect(text).toContain("  release - (10500)");
  });

  it("builds the console text from the overview and history", async () => {
    const text = await consoleDiagnostics({
      devices: [
        { serial: "10.0.0.7:5555", state: "device", model: "M1" },
        { serial: "R58", state: "offline" },
      ],
      overview: { serial: "10.0.0.7:5555", model: "M1x", androidVersion: "12", app: null },
      history: [{ at: "2026-03-04T05:06:07Z", serial: "R58", action: "reboot", result: "failed", code: "offline" }],
    });
    expect(text).toContain("TV 1: 10.0.0.7:5555 (device) · M1x · Android 12 · app not installed");
    expect(text).toContain("TV 2: R58 (offline) · - · Android - · app -");
    expect(text).toContain("  2026-03-04T05:06:07Z R58 reboot failed offline");
  });
});

describe("copying", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  function stubClipboard(write: (text: string) => Promise<void>, exec: boolean | "throw") {
    Object.defineProperty(navigator, "clipboard", { value: { writeText: vi.fn(write) }, configurable: true });
    document.execCommand = vi.fn(() => {
      if (exec === "throw") throw new Error("no");
      return exec;
    }) as typeof document.execCommand;
  }

  it.each([
    ["the clipboard", async () => undefined, false, true, 0],
    ["the copy command after a refusal", async () => Promise.reject(new Error("denied")), true, true, 1],
    ["nothing when both fail", async () => Promise.reject(new Error("denied")), false, false, 1],
    [
      "nothing when the copy command throws",
      async () => Promise.reject(new Error("denied")),
      "throw" as const,
      false,
      1,
    ],
  ])("copies through %s", async (_n, write, exec, copied, execCalls) => {
    stubClipboard(write, exec);
    expect(await copyToClipboard("hello")).toBe(copied);
    expect(document.execCommand).toHaveBeenCalledTimes(execCalls);
    expect(document.querySelector("textarea")).toBeNull();
  });

  it("shows the text for manual copying when copying fails", async () => {
    stubClipboard(async () => Promise.reject(new Error("denied")), false);
    render(
      <LanguageProvider>
        <CopyDiagnosticsButton build={() => "diag text"} />
      </LanguageProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Salin log diagnostik" }));
    const area = (await screen.findByLabelText("Salin log diagnostik")) as HTMLTextAreaElement;
    expect(area.value).toBe("diag text");
    expect(area.rows).toBe(8);
    expect(screen.getByText("Tidak bisa menyalin otomatis. Pilih teks di bawah lalu salin.")).toBeTruthy();
    area.focus();
    fireEvent.focus(area);
    expect([area.selectionStart, area.selectionEnd]).toEqual([0, 9]);
  });

  it("says so when the text was copied", async () => {
    stubClipboard(async () => undefined, false);
    render(<CopyDiagnosticsButton build={async () => "x"} />);
    fireEvent.click(screen.getByRole("button"));
    await waitFor(() =>
      expect(screen.getByRole("status").textContent).toBe("Log diagnostik disalin. Tempel di chat ke tim Morvane."),
    );
  });
});
