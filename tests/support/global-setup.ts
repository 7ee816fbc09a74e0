// Vitest global setup: one service for the whole project, its address, keys and mail folder handed
// to the tests through `provide` (read them with project.ts). A project that serves a front end
// calls provideService from its own setup.
import type { TestProject } from "vitest/node";
import { startService, type Service, type ServiceOptions } from "./service";

declare module "vitest" {
  export interface ProvidedContext {
    url: string;
    anonKey: string;
    serviceRoleKey: string;
    /** The service's data folder, which holds its database's socket. */
    dataDir: string;
    /** Folder where the service writes the mails it would send. */
    mailDir: string;
  }
}

/** Starts a service for `project`, provides its settings, and returns its teardown. */
export async function provideService(
  project: TestProject,
  options: ServiceOptions = {},
): Promise<{ service: Service; teardown: () => Promise<void> }> {
  const service = await startService(options);
  project.provide("url", service.url);
  project.provide("anonKey", service.anonKey);
  project.provide("serviceRoleKey", service.serviceRoleKey);
  project.provide("dataDir", service.dataDir);
  project.provide("mailDir", service.mailDir);
  return { service, teardown: () => service.stop() };
}

export default async function setup(project: TestProject) {
  return (await provideService(project)).teardown;
}
