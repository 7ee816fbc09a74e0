// The service through its real client: each run starts orvanta-server with a fresh data folder
// and managed PostgreSQL (globalSetup, from the shared tests/support) and drives it with
// @supabase/supabase-js.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    name: "server-client",
    root: import.meta.dirname,
    environment: "node",
    include: ["*.test.ts"],
    globalSetup: ["../../../tests/support/global-setup.ts"],
    testTimeout: 30_000,
    hookTimeout: 120_000,
  },
});
