import { describe, expect, it } from "vitest";
import {
  codeMessage,
  dictionaries,
  fillPlaceholders,
  hintCode,
  HINT_CODES,
  liveCommandText,
  pairingErrorCode,
  PAIRING_ERROR_CODES,
  SURVEY_STATUSES,
  surveyTexts,
} from "./texts";

type Tree = string | readonly Tree[] | { readonly [k: string]: Tree };

function leaves(tree: Tree, path = ""): Map<string, string> {
  const out = new Map<string, string>();
  if (typeof tree === "string") out.set(path, tree);
  else if (Array.isArray(tree))
    tree.forEach((item, i) => leaves(item, `${path}[${i}]`).forEach((v, k) => out.set(k, v)));
  else
    for (const [k, v] of Object.entries(tree))
      leaves(v as Tree, path ? `${path}.${k}` : k).forEach((x, y) => out.set(y, x));
  return out;
}

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe("dictionary parity", () => {
  const id = leaves(dictionaries.id as Tree);
  const en = leaves(dictionaries.en as Tree);

  it("has the same keys in both languages", () => {
    expect([...id.keys()].filter((k) => !en.has(k))).toEqual([]);
    expect([...en.keys()].filter((k) => !id.has(k))).toEqual([]);
  });

  it("has the same placeholders in every text and no empty text", () => {
    const mismatched = [...id.keys()].filter(
      (k) => JSON.stringify(placeholders(id.get(k)!)) !== JSON.stringify(placeholders(en.get(k) ?? "")),
    );
    expect(mismatched).toEqual([]);
    expect([...id, ...en].filter(([, v]) => v.trim() === "").map(([k]) => k)).toEqual([]);
  });

  it.each(["id", "en"] as const)("has the list lengths and code tables (%s)", (lang) => {
    const t = dictionaries[lang];
    expect([
      t.devmode.steps.length,
      t.devmode.wireless.steps.length,
      t.devmode.variants.length,
      t.accounts.fallback.steps.length,
    ]).toEqual([6, 5, 2, 4]);
    expect(Object.keys(t.ws.codes)).toHaveLength(16);
    expect(Object.keys(t.hints).sort()).toEqual([...HINT_CODES].sort());
    expect(Object.keys(t.pairing.errors).sort()).toEqual([...PAIRING_ERROR_CODES].sort());
    expect(Object.keys(t.survey.status).sort()).toEqual([...SURVEY_STATUSES].sort());
    expect(Object.keys(t.survey.fix).sort()).toEqual([...SURVEY_STATUSES].sort());
    expect(Object.keys(t.stepNames)).toEqual([
      "props",
      "precheck",
      "install",
      "device_owner",
      "grant",
      "launch",
      "verify",
      "register",
    ]);
    expect(Object.keys(t.ws.remote.keys)).toHaveLength(14);
    expect(Object.keys(t.steps)).toEqual([
      "login",
      "hotel",
      "survey",
      "connect",
      "release",
      "rooms",
      "install",
      "apps",
      "report",
    ]);
    expect(Object.keys(t.ws.nav)).toEqual(["tv", "install", "remote", "control", "history"]);
    expect(Object.keys(t.pairing.stages)).toEqual(["pairing", "finding", "opening", "connecting", "auth"]);
    expect(t.app).toBe("Tarsel Installer");
  });

  it("keeps the non-breaking hyphen of Wi‑Fi", () => {
    const texts = [...id.values(), ...en.values()].join("\n");
    expect(texts).not.toMatch(/Wi-Fi/);
    expect(dictionaries.en.ws.codes.offline).toBe("The TV disconnected. Check Wi\u2011Fi or the cable and reconnect.");
  });
});

describe("fillPlaceholders", () => {
  it.each([
    ["Waiting for the TV, {s} seconds left.", { s: 12 }, "Waiting for the TV, 12 seconds left."],
    ["Waiting for the TV, {s} seconds left.", { s: 0 }, "Waiting for the TV, 0 seconds left."],
    ["{n} of {total}", { n: 1 }, "1 of {total}"],
    ["On {name}", { name: "{s} TV" }, "On {s} TV"],
    ["{a}{a}", { a: "x", s: "y" }, "xx"],
  ])("%s with %j", (text, values, expected) => {
    expect(fillPlaceholders(text, values)).toBe(expected);
  });
});

describe("lookups", () => {
  const ws = dictionaries.en.ws;
  it.each([undefined, null, "", "not_a_code", "constructor"])("codeMessage(%s) falls back to unknown", (code) => {
    expect(codeMessage(ws, code)).toBe("Command failed. Retry; if it repeats, contact the Morvane team.");
  });

  it("codeMessage finds a listed code", () => {
    expect(codeMessage(dictionaries.id.ws, "not_installed")).toBe("Tarsel IPTV belum terpasang di TV ini.");
  });

  it("liveCommandText knows exactly the listed commands", () => {
    expect(liveCommandText(dictionaries.en.accounts, "dumpsys account")).toBe("Checking the accounts on the TV");
    expect(liveCommandText(dictionaries.en.accounts, "dumpsys")).toBeUndefined();
  });

  it.each([
    [{ status: "ok", code: "timeout" }, null],
    [{ status: "skipped" }, null],
    [{ status: "fail", code: "timeout" }, "timeout"],
    [{ status: "warn", code: "grant_failed" }, "grant_failed"],
    [{ status: "fail", code: "weird" }, "unknown"],
    [{ status: "fail" }, "unknown"],
  ])("hintCode(%j) is %s", (step, expected) => {
    expect(hintCode(step)).toBe(expected);
  });

  it.each([
    ["invalid_code", "wrong_code"],
    ["tls", "tls"],
    ["adb not ready", "generic"],
    ["", "generic"],
  ])("pairingErrorCode(%s) is %s", (text, expected) => {
    expect(pairingErrorCode(text)).toBe(expected);
  });

  it("lets another device owner override a Google-account row", () => {
    const survey = dictionaries.en.survey;
    expect(surveyTexts(survey, { status: "has_google_account", notes: "other_device_owner" }).label).toBe(
      "Another Device Owner",
    );
    expect(surveyTexts(survey, { status: "ready", notes: "other_device_owner" }).label).toBe("Ready to install");
  });
});
