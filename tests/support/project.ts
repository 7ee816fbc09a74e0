// The service of the running Vitest project (started by its global setup) and the test helpers
// bound to it; a test that starts a service of its own passes that one as `target`.
import { inject } from "vitest";
import type {} from "./global-setup";
import * as clients from "./clients";
import * as mail from "./mail";

export { PASSWORD, uniqueEmail, credits, type SignedInUser, type Target } from "./clients";

export const url = inject("url");
export const anonKey = inject("anonKey");
export const serviceRoleKey = inject("serviceRoleKey");
export const mailDir = inject("mailDir");
/** The project's service as psql.ts reaches its database. */
export const database = { dataDir: inject("dataDir") };
const project: clients.Target = { url, anonKey, serviceRoleKey };

export const anonClient = (target: clients.Target = project) => clients.anonClient(target);
export const serviceClient = (target: clients.Target = project) => clients.serviceClient(target);

/** A new confirmed account, signed in on its own client. */
export const signedInUser = (tag: string, target: clients.Target = project) =>
  clients.signedInUser(tag, target);

/** A new confirmed account that is not signed in anywhere. */
export async function confirmedUser(tag: string): Promise<{ email: string; id: string }> {
  const email = clients.uniqueEmail(tag);
  const { id } = await clients.createConfirmedUser(url, serviceRoleKey, email, clients.PASSWORD);
  return { email, id };
}

/** The confirmation link of the latest mail to `email`, waiting for the mail to be written. */
export const confirmationLink = (email: string) => mail.confirmationLink(mailDir, email);
