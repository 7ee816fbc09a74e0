// Backend accounts for browser tests and benchmarks, which run in Node against a test service:
// a confirmed user made through the admin API, and a client signed in as that user whose
// session lives in memory, ready to be planted in a page's local storage.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import ws from "ws";

export const SESSION_KEY = "sb-auth-token";

export async function createConfirmedUser(
  url: string,
  serviceRoleKey: string,
  email: string,
  password: string,
): Promise<void> {
  const admin = createClient(url, serviceRoleKey, {
    auth: { persistSession: false },
    realtime: { transport: ws as never },
  });
  const created = await admin.auth.admin.createUser({ email, password, email_confirm: true });
  if (created.error) throw created.error;
}

/** Signs in; `session` is the stored session as the front end keeps it under SESSION_KEY. */
export async function signInInMemory(
  url: string,
  anonKey: string,
  email: string,
  password: string,
): Promise<{ client: SupabaseClient; userId: string; session: string }> {
  const stored = new Map<string, string>();
  const client = createClient(url, anonKey, {
    auth: {
      storageKey: SESSION_KEY,
      storage: {
        getItem: (k) => stored.get(k) ?? null,
        setItem: (k, v) => void stored.set(k, v),
        removeItem: (k) => void stored.delete(k),
      },
    },
    realtime: { transport: ws as never },
  });
  const signedIn = await client.auth.signInWithPassword({ email, password });
  if (signedIn.error) throw signedIn.error;
  return { client, userId: signedIn.data.user.id, session: stored.get(SESSION_KEY)! };
}
