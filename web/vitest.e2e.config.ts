// Browser end-to-end tests: Debian's Chromium driven by playwright-core against the built front end
// (web/dist) served by the real service. Files run one after another (one browser and one service
// at a time on a two-core machine) with timeouts long enough for cold starts.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    name: "e2e",
    root: fileURLToPath(new URL(".", import.meta.url)),
    environment: "node",
    include: ["e2e/**/*.test.ts"],
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 300_000,
    // They run beside the service's suites, whose load tests take both cores at times: what a
    // page shows within a second on a quiet machine may take several then.
    expect: { poll: { timeout: 15_000 } },
    globalSetup: ["e2e/global-setup.ts"],
  },
});
