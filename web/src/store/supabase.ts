// The page's one backend client. It keeps the signed-in session in local storage under
// "sb-auth-token"; on the desktop shell and on file pages an in-memory copy sits in front of local
// storage, so a session survives a storage write the web view refuses and reads cost no storage hit.
import {
  createClient,
  isAuthRetryableFetchError,
  type SupabaseClient,
  type User,
} from "@supabase/supabase-js";
import { getConfig } from "./config";
import { getPlatform, type Platform } from "./platform";
import { watchAccount } from "./account";

export const AUTH_STORAGE_KEY = "sb-auth-token";

interface SessionStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function pageLocalStorage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined; // access can throw when storage is disabled
  }
}

/** Local storage behind an in-memory copy; storage failures leave the in-memory copy in charge. */
export function createMemoryBackedStorage(
  backing: Storage | undefined = pageLocalStorage(),
): SessionStorage {
  const memory = new Map<string, string>();
  return {
    getItem(key) {
      if (memory.has(key)) return memory.get(key)!;
      try {
        const stored = backing?.getItem(key) ?? null;
        if (stored !== null) memory.set(key, stored);
        return stored;
      } catch {
        return null;
      }
    },
    setItem(key, value) {
      memory.set(key, value);
      try {
        backing?.setItem(key, value);
      } catch (error) {
        console.warn("[Auth] session kept in memory only:", error);
      }
    },
    removeItem(key) {
      memory.delete(key);
      try {
        backing?.removeItem(key);
      } catch {
        // nothing to keep in sync once the memory copy is gone
      }
    },
  };
}

export function clientInfo(platform: Platform = getPlatform()): string {
  return `orvanta-${platform}`;
}

let client: SupabaseClient | undefined;
let sessionStore: SessionStorage | undefined;

function sessionStorageInUse(): SessionStorage {
  return sessionStore ?? pageLocalStorage() ?? createMemoryBackedStorage(undefined);
}

/** The shared client, created on first use from the page's settings. */
export function getSupabase(): SupabaseClient {
  if (client) return client;
  const { supabaseUrl, supabaseAnonKey } = getConfig();
  if (!supabaseUrl || !supabaseAnonKey) {
    throw new Error("Backend settings missing: project URL or anonymous key");
  }
  const platform = getPlatform();
  sessionStore = platform === "web" ? undefined : createMemoryBackedStorage();
  client = createClient(supabaseUrl, supabaseAnonKey, {
    auth: {
      flowType: "pkce",
      autoRefreshToken: true,
      persistSession: true,
      detectSessionInUrl: true,
      storageKey: AUTH_STORAGE_KEY,
      storage: sessionStore,
    },
    global: { headers: { "X-Client-Info": clientInfo(platform) } },
  });
  watchAccount(client);
  return client;
}

/**
 * The signed-in user, or null. The backend decides when it can be asked; when it cannot be reached
 * the session this page holds names the user, so offline writes keep working after the access
 * token has expired (the backend checks the token again on every remote write).
 */
export async function getCurrentUser(): Promise<User | null> {
  const auth = getSupabase().auth;
  const { data, error } = await auth.getUser();
  if (!error) return data.user;
  if (!isAuthRetryableFetchError(error)) return null;
  const { data: local } = await auth.getSession();
  return local.session?.user ?? storedSessionUser();
}

function storedSessionUser(): User | null {
  const raw = sessionStorageInUse().getItem(AUTH_STORAGE_KEY);
  if (!raw) return null;
  try {
    const user = (JSON.parse(raw) as { user?: User }).user;
    return user?.id ? user : null;
  } catch {
    return null;
  }
}
