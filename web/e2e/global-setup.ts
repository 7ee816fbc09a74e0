// Starts what the browser tests open: the built front end (web/dist, built first when missing),
// served by the real service with --web-root, and hands its address to the tests as "webUrl".
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { startStaticServer } from "./support/static-server";

const webDir = fileURLToPath(new URL("..", import.meta.url));
const distDir = fileURLToPath(new URL("../dist", import.meta.url));
const serviceModule = fileURLToPath(
  new URL("../../server/tests/client/support/service.ts", import.meta.url),
);

declare module "vitest" {
  export interface ProvidedContext {
    webUrl: string;
  }
}

async function serveWeb(webRoot: string): Promise<{ url: string; stop(): Promise<void> }> {
  // Until the service's test support exists, a stand-in with the same page resolution serves.
  if (!existsSync(serviceModule)) return startStaticServer(webRoot);
  const { startService } = await import(serviceModule);
  return startService({ webRoot });
}

export default async function setup(project: TestProject) {
  if (!existsSync(`${distDir}/index.html`)) {
    execFileSync("npm", ["run", "build"], { cwd: webDir, stdio: "inherit" });
  }
  const served = await serveWeb(distDir);
  project.provide("webUrl", served.url);
  return () => served.stop();
}
