// @vitest-environment node
import { beforeEach, describe, expect, it } from "vitest";
import { clearRecentErrors, recentErrors } from "../diag/errors";
import {
  appsAnswer,
  fitAnswer,
  meAnswer,
  provisionAnswer,
  queueAppsAnswer,
  releaseAnswer,
  roomsAnswer,
  tokenAnswer,
  type AnswerSchema,
} from "./answers";
import { readResult, UnexpectedAnswerError } from "./request";

const TOKEN = {
  access_token: "at-1",
  expires_in: 3600,
  refresh_token: "trt" + "a".repeat(43),
  refresh_expires_in: 43200,
};
const ME = { properties: [{ id: "p-1", name: "Hotel Melati", property_type: "hotel" }] };
const ROOMS = { rooms: [{ id: "r-1", number: "101", room_type: "Deluxe", installable: true, devices: [] }] };
const RELEASE = {
  version_code: 10500,
  version_name: "1.5.0",
  channel: "stable",
  url: "/files/a.apk",
  sha256: "a".repeat(64),
  size_bytes: 1234,
};
const PROVISION = {
  device: { id: "dev-1" },
  provision_id: "prov-1",
  activation: { code: "K7M2QX", install_id: "i-1" },
};
const APPS = {
  apps: [
    {
      package: "com.example.tv",
      name: "Example TV",
      version_name: "2.0",
      version_code: 20,
      size_bytes: 5,
      targeted: true,
    },
  ],
};
const QUEUED = { devices: [{ device_id: "dev-1", queued: [{ package: "com.example.tv" }] }] };

type Case = [string, AnswerSchema<unknown>, unknown];
const ANSWERS: Case[] = [
  ["login and refresh", tokenAnswer, TOKEN],
  ["me", meAnswer, ME],
  ["rooms", roomsAnswer, ROOMS],
  ["current release", releaseAnswer, RELEASE],
  ["provision", provisionAnswer, PROVISION],
  ["apps", appsAnswer, APPS],
  ["queue apps", queueAppsAnswer, QUEUED],
];

const clone = <T>(value: T): T => structuredClone(value);
/** The answer with the value at a dotted path replaced (undefined: the key removed). */
function changed(answer: unknown, path: string, value: unknown): unknown {
  const copy = clone(answer) as Record<string, unknown>;
  const keys = path.split(".");
  let node = copy as Record<string, unknown>;
  for (const key of keys.slice(0, -1)) node = node[key] as Record<string, unknown>;
  const last = keys[keys.length - 1];
  if (value === undefined) delete node[last];
  else node[last] = value;
  return copy;
}

describe("answers that fit", () => {
  it.each(ANSWERS)("%s is read whole", (_name, schema, answer) => {
    expect(fitAnswer(schema, answer)).toEqual({ fits: true, value: answer });
  });

  it.each(ANSWERS)("%s drops fields the page does not read", (_name, schema, answer) => {
    const extra = { ...clone(answer as object), added_later: { nested: true } };
    expect(fitAnswer(schema, extra)).toEqual({ fits: true, value: answer });
  });

  it.each<[string, AnswerSchema<unknown>, unknown, unknown]>([
    [
      "a token answer without refresh token or lifetime",
      tokenAnswer,
      { access_token: "at", expires_in: 60 },
      { access_token: "at", expires_in: 60, refresh_token: null, refresh_expires_in: null },
    ],
    [
      "a refresh token of another type",
      tokenAnswer,
      { ...TOKEN, refresh_token: 12, refresh_expires_in: "soon" },
      { ...TOKEN, refresh_token: null, refresh_expires_in: null },
    ],
    [
      "a property without kind",
      meAnswer,
      changed(ME, "properties.0.property_type", undefined),
      { properties: [{ id: "p-1", name: "Hotel Melati", property_type: "" }] },
    ],
    [
      "a room without type",
      roomsAnswer,
      changed(ROOMS, "rooms.0.room_type", undefined),
      changed(ROOMS, "rooms.0.room_type", undefined),
    ],
    [
      "a release without name or channel",
      releaseAnswer,
      changed(changed(RELEASE, "version_name", null), "channel", undefined),
      changed(changed(RELEASE, "version_name", null), "channel", undefined),
    ],
    [
      "an app without version name",
      appsAnswer,
      changed(APPS, "apps.0.version_name", undefined),
      changed(APPS, "apps.0.version_name", undefined),
    ],
  ])("keeps optional: %s", (_name, schema, answer, read) => {
    expect(fitAnswer(schema, answer)).toEqual({ fits: true, value: read });
  });
});

describe("answers that do not fit", () => {
  it.each<[string, AnswerSchema<unknown>, unknown, string, string]>([
    ["no answer at all", meAnswer, undefined, "", "expected Object, got nothing"],
    ["a list in place of the record", meAnswer, [], "properties", "missing"],
    // missing fields
    ["me without properties", meAnswer, {}, "properties", "missing"],
    [
      "a token answer without access token",
      tokenAnswer,
      changed(TOKEN, "access_token", undefined),
      "access_token",
      "missing",
    ],
    [
      "a room without installable",
      roomsAnswer,
      changed(ROOMS, "rooms.0.installable", undefined),
      "rooms.0.installable",
      "missing",
    ],
    ["a release without url", releaseAnswer, changed(RELEASE, "url", undefined), "url", "missing"],
    [
      "a registration without activation",
      provisionAnswer,
      changed(PROVISION, "activation", undefined),
      "activation",
      "missing",
    ],
    [
      "a queue answer without queued list",
      queueAppsAnswer,
      changed(QUEUED, "devices.0.queued", undefined),
      "devices.0.queued",
      "missing",
    ],
    // wrong types
    ["properties as text", meAnswer, { properties: "abc" }, "properties", "expected Array, got text"],
    [
      "a numeric property id",
      meAnswer,
      changed(ME, "properties.0.id", 7),
      "properties.0.id",
      "expected string, got number",
    ],
    ["rooms as a record", roomsAnswer, { rooms: {} }, "rooms", "expected Array, got object"],
    [
      "installable as text",
      roomsAnswer,
      changed(ROOMS, "rooms.0.installable", "yes"),
      "rooms.0.installable",
      "expected boolean, got text",
    ],
    [
      "a fractional version code",
      releaseAnswer,
      changed(RELEASE, "version_code", 1.5),
      "version_code",
      "failed the integer check",
    ],
    ["a short digest", releaseAnswer, changed(RELEASE, "sha256", "abc"), "sha256", "failed the length check"],
    [
      "expires_in as text",
      tokenAnswer,
      changed(TOKEN, "expires_in", "3600"),
      "expires_in",
      "expected number, got text",
    ],
    [
      "targeted as a number",
      appsAnswer,
      changed(APPS, "apps.0.targeted", 1),
      "apps.0.targeted",
      "expected boolean, got number",
    ],
    // null where a text is required
    [
      "a property whose name is null",
      meAnswer,
      changed(ME, "properties.0.name", null),
      "properties.0.name",
      "expected string, got null",
    ],
    [
      "a room whose number is null",
      roomsAnswer,
      changed(ROOMS, "rooms.0.number", null),
      "rooms.0.number",
      "expected string, got null",
    ],
    [
      "a null provision id",
      provisionAnswer,
      changed(PROVISION, "provision_id", null),
      "provision_id",
      "expected string, got null",
    ],
    [
      "a null device id",
      provisionAnswer,
      changed(PROVISION, "device.id", null),
      "device.id",
      "expected string, got null",
    ],
    [
      "an app whose name is null",
      appsAnswer,
      changed(APPS, "apps.0.name", null),
      "apps.0.name",
      "expected string, got null",
    ],
    [
      "an empty access token",
      tokenAnswer,
      changed(TOKEN, "access_token", ""),
      "access_token",
      "failed the non_empty check",
    ],
  ])("%s", (_name, schema, answer, path, problem) => {
    expect(fitAnswer(schema, answer)).toEqual({ fits: false, path, problem });
  });
});

describe("an answer that does not fit, as the client sees it", () => {
  beforeEach(() => clearRecentErrors());
  const ok = (text: string, status = 200) => ({ status, statusText: "OK", text });

  it.each([
    ["a 204", { status: 204, statusText: "No Content", text: "" }, "", "expected Object, got nothing"],
    ["an empty body", ok("  "), "", "expected Object, got nothing"],
    ["a body that is not JSON", ok("<html>hi</html>"), "", "not JSON"],
    ["a property of the wrong type", ok('{"properties":"abc"}'), "properties", "expected Array, got text"],
  ])("%s raises its own error, noted with its path in the diagnostics", (_name, reply, path, problem) => {
    let caught: unknown;
    try {
      readResult(reply, meAnswer, "GET /installer/v1/me");
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(UnexpectedAnswerError);
    expect(caught).toMatchObject({ request: "GET /installer/v1/me", path, problem });
    expect((caught as Error).message).toMatch(/^the server answered in an unexpected form: GET \/installer\/v1\/me/);
    expect(recentErrors()).toEqual([expect.stringContaining(`server: ${(caught as Error).message}`)]);
  });

  it("never writes the answer's values into the diagnostics", () => {
    expect(() =>
      readResult(
        ok(`{"access_token":42,"expires_in":1,"refresh_token":"${TOKEN.refresh_token}"}`),
        tokenAnswer,
        "POST /staff/v1/auth/login",
      ),
    ).toThrow(UnexpectedAnswerError);
    expect(recentErrors().join("\n")).not.toContain(TOKEN.refresh_token);
  });
});
