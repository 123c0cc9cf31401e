import { defineConfig } from "vitest/config";

// Browser tests: the built page in Chromium against the HTTPS mock server.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
