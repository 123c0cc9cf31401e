// The shape of every server answer the page reads, checked where it arrives.
// Only the fields the page relies on are named; fields the server adds are
// dropped, and the ones the server may leave out stay optional.
import * as v from "valibot";

const text = v.string();
const optionalText = v.optional(v.nullable(v.string()));
const count = v.pipe(v.number(), v.finite());
const list = <T extends v.GenericSchema>(item: T) => v.array(item);

/** Sign-in and refresh. A refresh token or lifetime of another form counts as absent. */
export const tokenAnswer = v.object({
  access_token: v.pipe(text, v.nonEmpty()),
  expires_in: count,
  refresh_token: v.fallback(optionalText, null),
  refresh_expires_in: v.fallback(v.optional(v.nullable(v.number())), null),
});

/** Only "hospital" is told apart, so any other kind of property reads as a hotel. */
export const property = v.object({
  id: text,
  name: text,
  property_type: v.fallback(text, ""),
});

export const meAnswer = v.object({ properties: list(property) });

export const room = v.object({
  id: text,
  number: text,
  room_type: optionalText,
  installable: v.boolean(),
  devices: list(v.unknown()),
});

export const roomsAnswer = v.object({ rooms: list(room) });

export const releaseAnswer = v.object({
  version_code: v.pipe(v.number(), v.integer()),
  version_name: optionalText,
  channel: v.optional(text),
  url: v.pipe(text, v.nonEmpty()),
  sha256: v.pipe(text, v.trim(), v.hexadecimal(), v.length(64)),
  size_bytes: v.pipe(count, v.minValue(0)),
});

export const provisionAnswer = v.object({
  device: v.object({ id: v.pipe(text, v.nonEmpty()) }),
  provision_id: v.pipe(text, v.nonEmpty()),
  activation: v.object({ code: text, install_id: text }),
});

export const appEntry = v.object({
  package: text,
  name: text,
  version_name: optionalText,
  version_code: count,
  size_bytes: count,
  targeted: v.boolean(),
});

export const appsAnswer = v.object({ apps: list(appEntry) });

export const queueAppsAnswer = v.object({
  devices: list(v.object({ device_id: text, queued: list(v.object({ package: text })) })),
});

/** Answers whose contents the page does not read (reports, surveys, sign-out). */
export const ignoredAnswer = v.unknown();

export type TokenAnswer = v.InferOutput<typeof tokenAnswer>;
export type Property = v.InferOutput<typeof property>;
export type MeAnswer = v.InferOutput<typeof meAnswer>;
export type Room = v.InferOutput<typeof room>;
export type ReleaseAnswer = v.InferOutput<typeof releaseAnswer>;
export type ProvisionAnswer = v.InferOutput<typeof provisionAnswer>;
export type AppEntry = v.InferOutput<typeof appEntry>;
export type QueueAppsAnswer = v.InferOutput<typeof queueAppsAnswer>;
export type AnswerSchema<T> = v.GenericSchema<unknown, T>;

export type Fitted<T> = { fits: true; value: T } | { fits: false; path: string; problem: string };

/**
 * The answer as the page reads it, or where its first misfit lies ("" for
 * the answer itself) and what did not fit.
 */
export function fitAnswer<T>(schema: AnswerSchema<T>, value: unknown): Fitted<T> {
  const result = v.safeParse(schema, value, { abortEarly: true });
  if (result.success) return { fits: true, value: result.output };
  const issue = result.issues[0];
  const path = v.getDotPath(issue) ?? "";
  let problem = `failed the ${issue.type} check`;
  if (issue.kind === "schema") {
    problem =
      path && issue.input === undefined
        ? "missing"
        : `expected ${issue.expected ?? issue.type}, got ${kindOf(issue.input)}`;
  }
  return { fits: false, path, problem };
}

/** The kind of a value, never the value itself: an answer may carry tokens. */
function kindOf(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "nothing";
  if (Array.isArray(value)) return "array";
  if (typeof value === "string") return value === "" ? "empty text" : "text";
  return typeof value;
}
