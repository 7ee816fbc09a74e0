// Front-end unit tests: jsdom, Testing Library matchers and an in-memory IndexedDB, so screens and
// the local database run without a browser. Browser tests live in vitest.e2e.config.ts.
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The router package ships CommonJS and ESM builds; resolved by conditions, the app and the tests
// could each get a different one, and two copies do not share the router context. Pin the ESM one.
const router = fileURLToPath(
  new URL("../node_modules/react-router/dist/development/", import.meta.url),
);

export default defineConfig({
  plugins: [react()],
  resolve: {
    alias: [
      { find: /^react-router$/, replacement: `${router}index.mjs` },
      { find: /^react-router\/dom$/, replacement: `${router}dom-export.mjs` },
    ],
  },
  test: {
    name: "web",
    root: fileURLToPath(new URL(".", import.meta.url)),
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "scripts/**/*.test.ts"],
    setupFiles: ["src/test/setup.ts"],
  },
});
