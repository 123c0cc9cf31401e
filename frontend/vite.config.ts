import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import type { Plugin } from "vite";

// The page's first command call needs the shell's call module, which the main
// script imports only on first use: the page asks for it together with the
// main script instead of after the main script ran.
function preloadCallModule(): Plugin {
  return {
    name: "tarsel-preload-call-module",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, ctx) {
        const chunk = Object.values(ctx.bundle ?? {}).find(
          (item) => item.type === "chunk" && item.facadeModuleId?.endsWith("/src/bridge/shell/core.ts"),
        );
        if (!chunk) return [];
        const href = `/${chunk.fileName}`;
        return [{ tag: "link", attrs: { rel: "modulepreload", crossorigin: true, href }, injectTo: "head" }];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), preloadCallModule()],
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
