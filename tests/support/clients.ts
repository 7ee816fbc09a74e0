// Backend clients for tests and benchmarks, which run in Node against a test service: supabase-js
// clients whose session lives in memory (PKCE like the front end, stored under the front end's
// key so it can be planted in a page's local storage), a service-role client, and confirmed users
// made through the admin API.
import { createClient, type Session, type SupabaseClient } from "@supabase/supabase-js";
import ws from "ws";

/** The local-storage key under which the front end keeps its session. */
export const SESSION_KEY = "sb-auth-token";
export const PASSWORD = "correct horse 1";

/** Where a client connects. */
export interface Target {
  url: string;
  anonKey: string;
  serviceRoleKey: string;
}

let counter = 0;
export function uniqueEmail(tag: string): string {
  return `${tag}-${process.pid}-${Date.now()}-${counter++}@example.com`;
}

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
}

export function anonClient(
  target: Pick<Target, "url" | "anonKey">,
  storage = memoryStorage(),
): SupabaseClient {
  return createClient(target.url, target.anonKey, {
    realtime: { transport: ws as never },
    auth: {
      flowType: "pkce",
      storageKey: SESSION_KEY,
      storage,
      autoRefreshToken: false,
      persistSession: true,
      detectSessionInUrl: false,
    },
  });
}

export function serviceClient(target: Pick<Target, "url" | "serviceRoleKey">): SupabaseClient {
  return createClient(target.url, target.serviceRoleKey, {
    realtime: { transport: ws as never },
    auth: { autoRefreshToken: false, persistSession: false },
  });
}

/** Makes a confirmed account through the admin API; resolves with its id. */
export async function createConfirmedUser(
  url: string,
  serviceRoleKey: string,
  email: string,
  password: string,
): Promise<{ id: string }> {
  const { data, error } = await serviceClient({ url, serviceRoleKey }).auth.admin.createUser({
    email,
    password,
    email_confirm: true,
  });
  if (error) throw error;
  return { id: data.user.id };
}

export interface SignedIn {
  client: SupabaseClient;
  id: string;
  session: Session;
  /** The session as the front end stores it under SESSION_KEY. */
  stored: string;
}

export async function signInWithPassword(
  target: Pick<Target, "url" | "anonKey">,
  email: string,
  password: string,
): Promise<SignedIn> {
  const storage = memoryStorage();
  const client = anonClient(target, storage);
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  return { client, id: data.user.id, session: data.session, stored: storage.getItem(SESSION_KEY)! };
}

/** Signs in; `session` is the stored session as the front end keeps it under SESSION_KEY. */
export async function signInInMemory(
  url: string,
  anonKey: string,
  email: string,
  password: string,
): Promise<{ client: SupabaseClient; userId: string; session: string }> {
  const { client, id, stored } = await signInWithPassword({ url, anonKey }, email, password);
  return { client, userId: id, session: stored };
}

/** A new confirmed account, signed in on its own client. */
export async function signedInUser(tag: string, target: Target) {
  const email = uniqueEmail(tag);
  await createConfirmedUser(target.url, target.serviceRoleKey, email, PASSWORD);
  const { client, id, session } = await signInWithPassword(target, email, PASSWORD);
  return { client, email, password: PASSWORD, id, session };
}

export type SignedInUser = Awaited<ReturnType<typeof signedInUser>>;

/** The AI credits left on a user's profile, read as that user. */
export async function credits(user: { client: SupabaseClient; id: string }): Promise<number> {
  const { data, error } = await user.client
    .from("profiles")
    .select("ai_credits")
    .eq("id", user.id)
    .single();
  if (error) throw error;
  return data.ai_credits;
}
