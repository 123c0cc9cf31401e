import { beforeEach, describe, expect, it } from "vitest";
import { clearRecentErrors, recentErrors } from "../diag/errors";
import { HISTORY_KEY, HistoryStore, type HistoryEntry } from "./history";
import { historyEntry, recordFailure } from "./record";

/** A Storage double whose writes can be made to fail. */
class FakeStorage {
  values = new Map<string, string>();
  failWrites = false;
  writes = 0;
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.writes += 1;
    if (this.failWrites) throw new DOMException("quota", "QuotaExceededError");
    this.values.set(key, value);
  }
  removeItem(key: string) {
    this.values.delete(key);
  }
}

const entry = (n: number, serial = "192.168.1.7:5555"): HistoryEntry => ({
  id: `id-${n}`,
  at: new Date(Date.UTC(2026, 0, 1, 0, 0, n)).toISOString(),
  serial,
  deviceName: "TV",
  ip: "192.168.1.7",
  action: "reboot",
  result: "ok",
});

describe("HistoryStore", () => {
  let storage: FakeStorage;
  const store = () => new HistoryStore(() => storage);
  beforeEach(() => {
    storage = new FakeStorage();
  });

  it.each([
    ["nothing stored", null],
    ["broken JSON", "[{"],
    ["an object", '{"a":1}'],
    ["a number", "42"],
  ])("loads %s as an empty list", (_name, value) => {
    if (value !== null) storage.values.set(HISTORY_KEY, value);
    expect(store().list()).toEqual([]);
  });

  it("leaves out stored items that are not records and keeps the rest", () => {
    storage.values.set(HISTORY_KEY, JSON.stringify([null, entry(2), 1, "x", [], entry(1)]));
    expect(store().list()).toEqual([entry(2), entry(1)]);
  });

  it("loads an empty list when storage cannot be reached", () => {
    const unreachable = new HistoryStore(() => {
      throw new Error("denied");
    });
    expect(unreachable.list()).toEqual([]);
    expect(unreachable.add(entry(1))).toHaveLength(1);
    const absent = new HistoryStore(() => null);
    expect(absent.list()).toEqual([]);
    expect(absent.add(entry(1))).toHaveLength(1);
  });

  it("overwrites a damaged value with the next entry", () => {
    storage.values.set(HISTORY_KEY, '{"not":"a list"}');
    store().add(entry(1));
    expect(JSON.parse(storage.values.get(HISTORY_KEY)!)).toEqual([entry(1)]);
  });

  it("keeps the newest 500: the 501st entry pushes the oldest out", () => {
    storage.values.set(HISTORY_KEY, JSON.stringify(Array.from({ length: 500 }, (_, i) => entry(500 - i))));
    const s = store();
    const list = s.add(entry(501));
    expect(list).toHaveLength(500);
    expect([list[0].id, list[499].id]).toEqual(["id-501", "id-2"]);
    expect(JSON.parse(storage.values.get(HISTORY_KEY)!)).toHaveLength(500);
  });

  it("keeps the entry in memory when the write fails", () => {
    storage.failWrites = true;
    const s = store();
    expect(s.add(entry(1)).map((e) => e.id)).toEqual(["id-1"]);
    expect(s.add(entry(2)).map((e) => e.id)).toEqual(["id-2", "id-1"]);
    expect(storage.values.has(HISTORY_KEY)).toBe(false);
  });

  it("keeps every entry of a burst exactly once, whoever added it", () => {
    const s = store();
    const seen: number[] = [];
    s.subscribe(() => seen.push(s.list().length));
    for (let i = 1; i <= 8; i += 1) s.add(entry(i, `10.0.0.${i}:5555`));
    expect(s.list().map((e) => e.id)).toEqual(["id-8", "id-7", "id-6", "id-5", "id-4", "id-3", "id-2", "id-1"]);
    expect(seen).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
    // A page reload reads the same eight.
    expect(store().list()).toHaveLength(8);
  });

  it("clears everything", () => {
    const s = store();
    s.add(entry(1));
    expect(s.clear()).toEqual([]);
    expect(storage.values.has(HISTORY_KEY)).toBe(false);
    expect(store().list()).toEqual([]);
  });
});

describe("historyEntry", () => {
  const now = new Date("2026-03-04T05:06:07.089Z");
  const devices = [
    { serial: "10.0.0.5:5555", transport: "tcp" as const, state: "device" as const },
    { serial: "USB1", transport: "usb" as const, state: "device" as const, model: "Box X" },
  ];

  it.each([
    [
      "a network TV without overview",
      { serial: "10.0.0.5:5555", status: "ok" as const },
      null,
      { ip: "10.0.0.5", deviceName: "10.0.0.5:5555", result: "ok" },
    ],
    [
      "a USB TV without overview",
      { serial: "USB1", status: "warn" as const, code: "home_not_set" },
      null,
      { ip: "", deviceName: "Box X", result: "warn", code: "home_not_set" },
    ],
    [
      "the overview of that TV",
      { serial: "USB1", status: "fail" as const, code: "unknown" },
      { serial: "USB1", ip: "10.1.1.1", name: "Lobby" },
      { ip: "10.1.1.1", deviceName: "Lobby", result: "failed", code: "unknown" },
    ],
    [
      "the overview of another TV",
      { serial: "USB1", status: "ok" as const },
      { serial: "10.0.0.5:5555", ip: "10.0.0.5", name: "Other" },
      { ip: "", deviceName: "Box X" },
    ],
    [
      "an overview without ip",
      { serial: "10.0.0.5:5555", status: "ok" as const },
      { serial: "10.0.0.5:5555", ip: null, name: "Bar" },
      { ip: "10.0.0.5", deviceName: "Bar" },
    ],
    ["a skipped outcome", { serial: "10.0.0.5:5555", status: "skipped" as const, code: "" }, null, { result: "ok" }],
  ])("records %s", (_name, outcome, overview, expected) => {
    const made = historyEntry({ action: "install", outcome, devices, overview }, now, "fixed-id");
    expect(made).toMatchObject({
      id: "fixed-id",
      at: "2026-03-04T05:06:07.089Z",
      serial: outcome.serial,
      action: "install",
      ...expected,
    });
    if (!("code" in expected)) expect("code" in made).toBe(false);
    expect("version" in made).toBe(false);
  });

  it("carries the version text when given", () => {
    expect(
      historyEntry({
        action: "install",
        outcome: { serial: "USB1", status: "ok" },
        version: "2.4.1 (241)",
        devices,
        overview: null,
      }).version,
    ).toBe("2.4.1 (241)");
  });

  it("sends failures to the recent errors under the action's name", () => {
    clearRecentErrors();
    recordFailure("reboot", { serial: "USB1", status: "ok" });
    recordFailure("reboot", { serial: "USB1", status: "fail" });
    recordFailure("launcher_on", { serial: "USB1", status: "fail", code: "home_not_set", detail: "no HOME" });
    expect(recentErrors().map((line) => line.slice(9))).toEqual([
      "reboot: unknown",
      "launcher_on: home_not_set: no HOME",
    ]);
  });
});
