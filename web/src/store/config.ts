// Backend settings of the running page: the project URL, its anonymous key and the base address of
// the /api/ endpoints. Served pages get them from /config.js (window.__ORVANTA_CONFIG__), written at
// build time or by the service itself; Vitest and `vite dev` fall back to the VITE_* variables.
/// <reference types="vite/client" />

export interface OrvantaConfig {
  supabaseUrl: string;
  supabaseAnonKey: string;
  apiBaseUrl: string;
}

declare global {
  interface Window {
    __ORVANTA_CONFIG__?: Partial<OrvantaConfig>;
  }
}

function envValue(name: string): string {
  const env = (import.meta as { env?: Record<string, string | undefined> }).env;
  return env?.[name] ?? "";
}

/** The settings in force; a field missing from window.__ORVANTA_CONFIG__ falls back to its VITE_* variable. */
export function getConfig(): OrvantaConfig {
  const fromPage = typeof window === "undefined" ? undefined : window.__ORVANTA_CONFIG__;
  const supabaseUrl = fromPage?.supabaseUrl || envValue("VITE_SUPABASE_URL");
  return {
    supabaseUrl,
    supabaseAnonKey: fromPage?.supabaseAnonKey || envValue("VITE_SUPABASE_ANON_KEY"),
    apiBaseUrl: fromPage?.apiBaseUrl || envValue("VITE_API_BASE_URL") || supabaseUrl,
  };
}
