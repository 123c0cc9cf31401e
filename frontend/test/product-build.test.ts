// @vitest-environment node
import { resolve } from "node:path";
import { build, type Rollup } from "vite";
import { describe, expect, it } from "vitest";

const root = resolve(import.meta.dirname, "..");

async function output(mode: string): Promise<Rollup.RollupOutput["output"]> {
  const result = (await build({ root, mode, logLevel: "silent", build: { write: false } })) as Rollup.RollupOutput;
  return result.output;
}

async function scripts(mode: string): Promise<string> {
  return (await output(mode)).flatMap((item) => (item.type === "chunk" ? [item.code] : [])).join("\n");
}

describe("the build", () => {
  it.each([
    ["production", false],
    ["e2e", true],
  ])("in %s mode carries the browser-test handle: %s", async (mode, present) => {
    expect((await scripts(mode)).includes("__tarselE2E")).toBe(present);
  }, 60_000);

  it("has the page fetch the shell's call module with the main script, and no inline script", async () => {
    const items = await output("production");
    const page = items.find((item) => item.type === "asset" && item.fileName === "index.html");
    const core = items.find((item) => item.type === "chunk" && item.facadeModuleId?.endsWith("/src/bridge/shell/core.ts"));
    const html = page?.type === "asset" ? String(page.source) : "";
    expect(core).toBeDefined();
    expect(html).toContain(`<link rel="modulepreload" crossorigin href="/${core?.fileName}">`);
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/);
  }, 60_000);
});
