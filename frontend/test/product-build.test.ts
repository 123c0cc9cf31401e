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
  ])(
    "in %s mode carries the browser-test handle: %s",
    async (mode, present) => {
      expect((await scripts(mode)).includes("__tarselE2E")).toBe(present);
    },
    60_000,
  );

  it("has the page fetch the shell's call module with the main script, and no inline script", async () => {
    const items = await output("production");
    const page = items.find((item) => item.type === "asset" && item.fileName === "index.html");
    const core = items.find(
      (item) => item.type === "chunk" && item.facadeModuleId?.endsWith("/src/bridge/shell/core.ts"),
    );
    const html = page?.type === "asset" ? String(page.source) : "";
    expect(core).toBeDefined();
    expect(html).toContain(`<link rel="modulepreload" crossorigin href="/${core?.fileName}">`);
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/);
  }, 60_000);

  it("has the page fetch what its start needs with the main script, and the console and the wizard on demand", async () => {
    const items = await output("production");
    const chunks = items.flatMap((item) => (item.type === "chunk" ? [item] : []));
    const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
    const page = items.find((item) => item.type === "asset" && item.fileName === "index.html");
    const html = page?.type === "asset" ? String(page.source) : "";
    const views = chunks.find((chunk) => chunk.facadeModuleId?.endsWith("/src/app/mount.tsx"));
    expect(views).toBeDefined();
    expect(html).toContain(`<link rel="modulepreload" crossorigin href="/${views?.fileName}">`);
    for (const weight of [400, 600, 700])
      expect(html).toMatch(
        new RegExp(
          `<link rel="preload" as="font" type="font/woff2" crossorigin href="/assets/plus-jakarta-sans-latin-${weight}-normal-[^"]+\\.woff2">`,
        ),
      );

    // Everything the start runs: the entry, the views' module and what they import statically.
    const start = new Set<string>();
    const visit = (name: string) => {
      if (start.has(name)) return;
      start.add(name);
      for (const imported of byName.get(name)?.imports ?? []) visit(imported);
    };
    for (const chunk of chunks) if (chunk.isEntry) visit(chunk.fileName);
    if (views) visit(views.fileName);
    const modules = [...start].flatMap((name) => Object.keys(byName.get(name)?.modules ?? {}));
    expect(modules.some((id) => id.endsWith("/src/wizard/SignInStep.tsx"))).toBe(true);
    for (const later of ["/src/console/DeviceWorkspace.tsx", "/src/wizard/ProvisioningWizard.tsx"])
      expect(modules.some((id) => id.endsWith(later))).toBe(false);
  }, 60_000);
});
