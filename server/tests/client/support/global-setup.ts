// Starts one service for the whole project and hands its address, keys and mail folder to the
// tests through `provide`.
import type { TestProject } from "vitest/node";
import { startService } from "./service";

declare module "vitest" {
  export interface ProvidedContext {
    url: string;
    anonKey: string;
    serviceRoleKey: string;
    mailDir: string;
  }
}

export default async function setup(project: TestProject) {
  const service = await startService();
  project.provide("url", service.url);
  project.provide("anonKey", service.anonKey);
  project.provide("serviceRoleKey", service.serviceRoleKey);
  project.provide("mailDir", service.mailDir);
  return () => service.stop();
}
