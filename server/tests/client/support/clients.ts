// Clients for the tests: fresh supabase-js clients with in-memory storage (PKCE flow like the
// front end), a service-role client, and confirmed users made through the admin API.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { inject } from "vitest";
import ws from "ws";

export const url = inject("url");
export const anonKey = inject("anonKey");
export const serviceRoleKey = inject("serviceRoleKey");
export const mailDir = inject("mailDir");

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
  };
}

/** Where a client connects: the project's service unless a test starts its own. */
export interface Target {
  url: string;
  anonKey: string;
  serviceRoleKey: string;
}
const projectService: Target = { url, anonKey, serviceRoleKey };

export function anonClient(target: Target = projectService): SupabaseClient {
  return createClient(target.url, target.anonKey, {
    realtime: { transport: ws as never },
    auth: {
      flowType: "pkce",
      storage: memoryStorage(),
      autoRefreshToken: false,
      persistSession: true,
      detectSessionInUrl: false,
    },
  });
}

export function serviceClient(target: Target = projectService): SupabaseClient {
  return createClient(target.url, target.serviceRoleKey, {
    realtime: { transport: ws as never },
    auth: { autoRefreshToken: false, persistSession: false },
  });
}

let counter = 0;
export function uniqueEmail(tag: string): string {
  return `${tag}-${process.pid}-${Date.now()}-${counter++}@example.com`;
}

/** A confirmed account, signed in on its own client. */
export async function signedInUser(tag: string, target: Target = projectService) {
  const email = uniqueEmail(tag);
  const password = "correct horse 1";
  const created = await serviceClient(target).auth.admin.createUser({
    email,
    password,
    email_confirm: true,
  });
  if (created.error) throw created.error;
  const client = anonClient(target);
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  return { client, email, password, id: data.user!.id, session: data.session! };
}

/** The AI credits left on a user's profile, read as that user. */
export async function credits(user: Awaited<ReturnType<typeof signedInUser>>): Promise<number> {
  const { data, error } = await user.client
    .from("profiles")
    .select("ai_credits")
    .eq("id", user.id)
    .single();
  if (error) throw error;
  return data.ai_credits;
}

/** The confirmation link of the latest mail sent to `email`. */
export function confirmationLink(email: string): string {
  const files = readdirSync(mailDir)
    .filter((f) => f.endsWith(".eml"))
    .sort()
    .reverse();
  for (const f of files) {
    const text = readFileSync(join(mailDir, f), "utf8");
    if (!text.includes(`To: ${email}`)) continue;
    const line = text.split(/\r?\n/).find((l) => l.startsWith("http"));
    if (line) return line.trim();
  }
  throw new Error(`no confirmation mail for ${email}`);
}
