// @vitest-environment node
// The page and the backend are built apart, so their names for commands and
// events are held together here: the backend's are read from its sources.
import { readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, expectTypeOf, it } from "vitest";
import { COMMAND_NAMES, EVENT_NAMES, type CommandAnswers, type CommandArgs } from "./types";

const SRC = resolve(import.meta.dirname, "../../../src");

/** The backend's C++ files, each with its text, full-line comments blanked. */
function backendSources(): Array<{ file: string; code: string }> {
  return readdirSync(SRC, { recursive: true, encoding: "utf8" })
    .filter((file) => /\.(h|cpp)$/.test(file))
    .map((file) => ({ file, code: readFileSync(join(SRC, file), "utf8").replace(/^\s*\/\/.*$/gm, "") }));
}

/** The command list, and the bridge's own two commands beside it. */
function backendCommands(): string[] {
  const text = readFileSync(join(SRC, "core/command_names.h"), "utf8");
  const list = /kCommandNames = std::to_array<std::string_view>\(\{([^}]*)\}\);/.exec(text);
  if (!list) throw new Error("core/command_names.h: no kCommandNames list");
  const listed = [...list[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  const own = [...text.matchAll(/std::string_view k\w+Command = "([^"]*)";/g)].map((m) => m[1]);
  return [...listed, ...own];
}

/**
 * Every event name an emit() call sends: a literal, or a named constant
 * defined anywhere in the sources. A call the test cannot read fails it, so
 * that no event goes unseen.
 */
function backendEvents(): string[] {
  const sources = backendSources();
  const constants = new Map<string, string>();
  for (const { code } of sources) {
    for (const m of code.matchAll(/constexpr std::string_view (k\w+) = "([^"]*)";/g)) constants.set(m[1], m[2]);
  }
  const names = new Set<string>();
  for (const { file, code } of sources) {
    for (const [, arg] of code.matchAll(/\bemit\(\s*([^,()]+?)\s*,/g)) {
      // The sinks' declarations, and the sinks that pass a name on.
      if (arg === "name" || arg === "std::string_view name") continue;
      const name = /^"([^"]*)"$/.exec(arg)?.[1] ?? constants.get(arg);
      if (name === undefined) throw new Error(`${file}: emit(${arg}, …) names no known event`);
      names.add(name);
    }
  }
  return [...names];
}

describe("the bridge's names", () => {
  it("are the backend's commands, each with its arguments and its answer", () => {
    expectTypeOf<keyof CommandArgs>().toEqualTypeOf<keyof CommandAnswers>();
    expect([...COMMAND_NAMES].sort()).toEqual(backendCommands().sort());
  });

  it("are the events the backend emits", () => {
    expect([...EVENT_NAMES].sort()).toEqual(backendEvents().sort());
  });
});
