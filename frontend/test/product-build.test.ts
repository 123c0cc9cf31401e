// @vitest-environment node
import { resolve } from "node:path";
import { build, type Rollup } from "vite";
import { describe, expect, it } from "vitest";

const root = resolve(import.meta.dirname, "..");

async function scripts(mode: string): Promise<string> {
  const result = (await build({ root, mode, logLevel: "silent", build: { write: false } })) as Rollup.RollupOutput;
  return result.output.flatMap((item) => (item.type === "chunk" ? [item.code] : [])).join("\n");
}

describe("the build", () => {
  it.each([
    ["production", false],
    ["e2e", true],
  ])("in %s mode carries the browser-test handle: %s", async (mode, present) => {
    expect((await scripts(mode)).includes("__tarselE2E")).toBe(present);
  }, 60_000);
});
