// Accounts for the browser tests: unique addresses, the service-role client that checks what the
// backend holds, confirmed users made through the admin API, the confirmation link read from the
// service's mail folder, and signing in through the real login screen.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { inject } from "vitest";
import ws from "ws";

export const webUrl = inject("webUrl");
export const PASSWORD = "correct horse 1";

let counter = 0;
export function uniqueEmail(tag: string): string {
  return `${tag}-${process.pid}-${Date.now()}-${counter++}@example.com`;
}

export function serviceClient(): SupabaseClient {
  return createClient(webUrl, inject("serviceRoleKey"), {
    realtime: { transport: ws as never },
    auth: { autoRefreshToken: false, persistSession: false },
  });
}

export async function confirmedUser(tag: string): Promise<{ email: string; id: string }> {
  const email = uniqueEmail(tag);
  const { data, error } = await serviceClient().auth.admin.createUser({
    email,
    password: PASSWORD,
    email_confirm: true,
  });
  if (error) throw error;
  return { email, id: data.user.id };
}

/** The confirmation link of the latest mail to `email`, waiting for the mail to be written. */
export async function confirmationLink(email: string, timeoutMs = 15_000): Promise<string> {
  const mailDir = inject("mailDir");
  const end = Date.now() + timeoutMs;
  for (;;) {
    const files = readdirSync(mailDir)
      .filter((name) => name.endsWith(".eml"))
      .sort()
      .reverse();
    for (const name of files) {
      const text = readFileSync(join(mailDir, name), "utf8");
      if (!text.includes(`To: ${email}`)) continue;
      const line = text.split(/\r?\n/).find((candidate) => candidate.startsWith("http"));
      if (line) return line.trim();
    }
    if (Date.now() > end) throw new Error(`no confirmation mail for ${email}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

/** Fills and submits the login screen at `address` (a /login address). */
export async function signInThroughUi(
  page: Page,
  email: string,
  password: string,
  address = "/login",
) {
  await page.goto(webUrl + address);
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Mot de passe").fill(password);
  await page.getByRole("button", { name: "Se connecter" }).click();
}

/** The path part of the page's address, once it has settled on `expected` (or what it is). */
export async function settledPath(
  page: Page,
  expected: string,
  timeoutMs = 20_000,
): Promise<string> {
  await page
    .waitForURL((url) => url.pathname === expected, { timeout: timeoutMs })
    .catch(() => undefined);
  return new URL(page.url()).pathname;
}
