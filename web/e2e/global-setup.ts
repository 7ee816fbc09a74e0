// Starts what the browser tests open: the built front end (web/dist, built first when missing)
// served by the real service with --web-root, one service for the whole run. Tests read its
// address and keys with inject().
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { startService } from "../../server/tests/client/support/service";

const webDir = fileURLToPath(new URL("..", import.meta.url));
const distDir = fileURLToPath(new URL("../dist", import.meta.url));

declare module "vitest" {
  export interface ProvidedContext {
    /** Address of the service, which also serves the front end. */
    webUrl: string;
    anonKey: string;
    serviceRoleKey: string;
    /** Folder where the service writes the mails it would send. */
    mailDir: string;
  }
}

export default async function setup(project: TestProject) {
  if (!existsSync(`${distDir}/index.html`)) {
    execFileSync("npm", ["run", "build"], { cwd: webDir, stdio: "inherit" });
  }
  const service = await startService({ webRoot: distDir });
  project.provide("webUrl", service.url);
  project.provide("anonKey", service.anonKey);
  project.provide("serviceRoleKey", service.serviceRoleKey);
  project.provide("mailDir", service.mailDir);
  return () => service.stop();
}
