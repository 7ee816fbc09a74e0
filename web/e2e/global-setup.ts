// Starts what the browser tests open: the built front end (web/dist, built first when missing)
// served by the real service with --web-root, one service for the whole run. Tests read its
// address and keys through tests/support/project.ts (or inject("webUrl")).
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { provideService } from "../../tests/support/global-setup";

const webDir = fileURLToPath(new URL("..", import.meta.url));
const distDir = fileURLToPath(new URL("../dist", import.meta.url));

declare module "vitest" {
  export interface ProvidedContext {
    /** Address of the service, which also serves the front end. */
    webUrl: string;
  }
}

export default async function setup(project: TestProject) {
  if (!existsSync(`${distDir}/index.html`)) {
    execFileSync("npm", ["run", "build"], { cwd: webDir, stdio: "inherit" });
  }
  const { service, teardown } = await provideService(project, { webRoot: distDir });
  project.provide("webUrl", service.url);
  return teardown;
}
