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
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
