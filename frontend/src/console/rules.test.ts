import { describe, expect, it } from "vitest";
import { formatStorageSize } from "./format";
import { isSendableText } from "./remoteText";
import { releaseVersionText, versionLabel, versionRelation } from "./versions";

describe("versionRelation", () => {
  it.each([
    [{ versionName: "2.4.1", versionCode: 241 }, "same"],
    [{ versionName: "2.4.0", versionCode: 240 }, "update_available"],
    [{ versionName: "2.4.2", versionCode: 242 }, "tv_newer"],
    [{ versionName: null, versionCode: 242 }, "tv_newer"],
    [{ versionName: "9.9.9", versionCode: 241 }, "same"],
    [null, "not_installed"],
  ])("%j against 241 is %s", (installed, relation) => {
    expect(versionRelation(installed, 241)).toBe(relation);
  });

  it("labels a version by name, else by code", () => {
    expect([versionLabel("2.4.1", 241), versionLabel(null, 241), versionLabel("", 7)]).toEqual(["2.4.1", "241", "7"]);
    expect(releaseVersionText({ version_name: "2.4.1", version_code: 241 })).toBe("2.4.1 (241)");
    expect(releaseVersionText({ version_name: null, version_code: 10500 })).toBe("10500 (10500)");
  });
});

describe("isSendableText", () => {
  it.each([
    ["a".repeat(200), true],
    ["a".repeat(201), false],
    ["Room 101, wifi: guest-5G!", true],
    ["~ { } [ ] ( ) ; = + ?", true],
    ["", false],
    [" ", true],
    ['say "hi"', false],
    ["it's", false],
    ["back\\slash", false],
    ["tick`", false],
    ["tab\there", false],
    ["line\nbreak", false],
    ["café", false],
    ["日本", false],
  ])("%j is %s", (text, sendable) => {
    expect(isSendableText(text)).toBe(sendable);
  });
});

describe("formatStorageSize", () => {
  it.each([
    [1_073_741_824, "1.0 GB"],
    [1_073_741_823, "1024 MB"],
    [500_000_000, "477 MB"],
    [2_147_483_648, "2.0 GB"],
    [1_610_612_736, "1.5 GB"],
    [0, "0 MB"],
  ])("%i bytes are %s", (bytes, text) => {
    expect(formatStorageSize(bytes)).toBe(text);
  });
});
