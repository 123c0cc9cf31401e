import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import type { Plugin, Rollup } from "vite";

// The page asks for what its start needs together with the main script
// instead of after the main script ran: the shell's call module (the first
// command) and the views' module with what it imports, which the main script
// imports on demand,
// and the font faces of the first view's text (latin, the three weights), so
// the text does not wait for them once laid out.
const START_MODULES = ["/src/bridge/shell/core.ts", "/src/app/mount.tsx"];
const START_FONTS = /^assets\/plus-jakarta-sans-latin-(400|600|700)-normal-[^/]*\.woff2$/;

function preloadStart(): Plugin {
  return {
    name: "tarsel-preload-start",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, ctx) {
        const items = Object.values(ctx.bundle ?? {});
        const chunks = new Map(items.flatMap((item) => (item.type === "chunk" ? [[item.fileName, item]] : [])));
        // Each start module with the chunks it imports statically (the
        // entry, already asked for by the page's script, aside).
        const modules = new Set<Rollup.OutputChunk>();
        const add = (chunk: Rollup.OutputChunk | undefined) => {
          if (!chunk || chunk.isEntry || modules.has(chunk)) return;
          modules.add(chunk);
          for (const name of chunk.imports) add(chunks.get(name));
        };
        for (const path of START_MODULES)
          for (const chunk of chunks.values()) if (chunk.facadeModuleId?.endsWith(path)) add(chunk);
        const fonts = items.filter((item) => item.type === "asset" && START_FONTS.test(item.fileName));
        return [
          ...[...modules].map((chunk) => ({
            tag: "link",
            attrs: { rel: "modulepreload", crossorigin: true, href: `/${chunk.fileName}` },
            injectTo: "head" as const,
          })),
          ...fonts.map((font) => ({
            tag: "link",
            attrs: { rel: "preload", as: "font", type: "font/woff2", crossorigin: true, href: `/${font.fileName}` },
            injectTo: "head" as const,
          })),
        ];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), preloadStart()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Keep the default inline limit: the cyrillic-ext faces end up as data: URLs.
    assetsInlineLimit: 4096,
    modulePreload: false,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "test/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    setupFiles: ["test/setup.ts"],
  },
});
