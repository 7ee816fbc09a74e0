// Desktop smoke tests: the real `orvanta` window under Xvfb, driven by WebKitWebDriver.
// Files run one after another: each starts its own program instances and driver.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    name: "desktop",
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.test.ts"],
    fileParallelism: false,
    // A real window on a shared 2-core machine: a run that loses the race with the other suites'
    // browsers gets another try; each try still has to pass every assertion.
    retry: 2,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
