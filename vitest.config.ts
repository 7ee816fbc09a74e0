// One Vitest run for every TypeScript suite; each project keeps its own configuration.
import { existsSync } from "node:fs";
import { defineConfig } from "vitest/config";

const projects = [
  "web/vitest.config.ts", // front-end units (jsdom, fake IndexedDB)
  "web/vitest.e2e.config.ts", // browser end-to-end against the real service
  "server/tests/client/vitest.config.ts", // the service through @supabase/supabase-js
  "shell/tests/desktop/vitest.config.ts", // the real desktop window under Xvfb
];

export default defineConfig({
  test: {
    projects: projects.filter(
      (p) => existsSync(p) || (console.warn(`vitest: no project at ${p}`), false),
    ),
  },
});
