import { describe, expect, it } from "vitest";
import { parseIpPort } from "./address";
import { errorText } from "./errorText";
import {
  guideTargetFor,
  isPickable,
  sortByAddress,
  splitRanges,
  statusCounts,
  statusTone,
  surveySummary,
} from "./survey";

describe("parseIpPort", () => {
  it.each([
    ["192.168.1.20", { ip: "192.168.1.20", port: 5555 }],
    ["192.168.1.20:37145", { ip: "192.168.1.20", port: 37145 }],
    ["  10.0.0.1:5555 ", { ip: "10.0.0.1", port: 5555 }],
    ["0.0.0.0:1", { ip: "0.0.0.0", port: 1 }],
    ["255.255.255.255:65535", { ip: "255.255.255.255", port: 65535 }],
    ["1.2.3.4:05555", { ip: "1.2.3.4", port: 5555 }],
  ])("accepts %j", (text, expected) => {
    expect(parseIpPort(text)).toEqual(expected);
  });

  it.each([
    "192.168.1.256",
    "010.0.0.1",
    "192.168.01.20",
    "192.168.1.00",
    "1.2.3",
    "1.2.3.4.5",
    "1.2.3.4:",
    "1.2.3.4:0",
    "1.2.3.4:65536",
    "1.2.3.4:100000",
    "1.2.3.4:5:6",
    ":5555",
    "",
    "tv.local",
    "tv.local:5555",
    "1.2.3.4: 5",
    "+1.2.3.4",
    "1.2.3.4:-1",
    "١.٢.٣.٤",
  ])("refuses %j", (text) => {
    expect(parseIpPort(text)).toBeNull();
  });
});

describe("survey rows", () => {
  it.each([
    ["192.168.10.0/24; 10.0.0.10-10.0.0.80 ,,", ["192.168.10.0/24", "10.0.0.10-10.0.0.80"]],
    ["  ", []],
    ["", []],
    ["10.0.0.1\t10.0.0.2;;10.0.0.3", ["10.0.0.1", "10.0.0.2", "10.0.0.3"]],
  ])("splits %j", (text, expected) => {
    expect(splitRanges(text)).toEqual(expected);
  });

  it("orders rows by address, not by text", () => {
    const rows = ["10.0.0.10", "10.0.0.9", "9.1.1.1", "10.0.1.2"].map((ip) => ({ ip }));
    expect(sortByAddress(rows).map((r) => r.ip)).toEqual(["9.1.1.1", "10.0.0.9", "10.0.0.10", "10.0.1.2"]);
  });

  it.each([
    [{ status: "ready" }, true, "success"],
    [{ status: "has_google_account" }, true, "warning"],
    [{ status: "has_google_account", notes: "google_account" }, true, "warning"],
    [{ status: "has_google_account", notes: "other_device_owner" }, false, "error"],
    [{ status: "installed" }, false, "info"],
    [{ status: "needs_debug_auth" }, false, "warning"],
    [{ status: "unsupported", notes: "samsung_tizen" }, false, "neutral"],
  ] as const)("%j: pickable %s, badge %s", (row, pickable, tone) => {
    expect(isPickable(row)).toBe(pickable);
    expect(statusTone(row)).toBe(tone);
  });

  it("counts every status for display and only the present ones for the server", () => {
    const rows = [{ status: "ready" }, { status: "installed" }, { status: "ready" }] as const;
    expect(statusCounts(rows).map(([, n]) => n)).toEqual([2, 0, 0, 0, 0, 1, 0]);
    expect(Object.entries(surveySummary(rows))).toEqual([
      ["ready", 2],
      ["installed", 1],
    ]);
  });

  it.each([
    [["ready"], null],
    [["needs_debug_auth", "ready", "needs_debug_auth"], "allow"],
    [["needs_pairing_code"], "wireless"],
    [["needs_pairing_code", "needs_debug_auth"], undefined],
    [["dev_mode_off"], undefined],
  ] as const)("guide target for %j", (statuses, target) => {
    expect(guideTargetFor(statuses.map((status) => ({ status })))).toBe(target);
  });
});

describe("errorText", () => {
  it.each([
    { name: "a rejection's text", error: "too_large", otherwise: undefined, text: "too_large" },
    { name: "an Error's message", error: new Error("adb not ready"), otherwise: String, text: "adb not ready" },
    { name: "anything else: nothing", error: { code: 1 }, otherwise: undefined, text: "" },
    {
      name: "anything else: what the caller makes of it",
      error: { code: 1 },
      otherwise: JSON.stringify,
      text: '{"code":1}',
    },
    { name: "an empty text stays empty", error: "", otherwise: String, text: "" },
  ])("$name", ({ error, otherwise, text }) => {
    expect(errorText(error, otherwise)).toBe(text);
  });
});
