// Where the front end runs (desktop shell, a page opened from a file, or the web) and what depends on
// it: the online flag and the timing table of the session guard and the first data load.

declare global {
  interface Window {
    /** The desktop shell's bridge object, injected before any page script runs. */
    __ORVANTA__?: unknown;
  }
}

export type Platform = "desktop" | "static" | "web";

export function getPlatform(): Platform {
  if (typeof window === "undefined") return "web";
  if (window.__ORVANTA__ !== undefined) return "desktop";
  if (window.location?.protocol === "file:") return "static";
  return "web";
}

/** The web view's own online flag at the moment of the call; nothing probes the network. */
export function isOnline(): boolean {
  return typeof navigator === "undefined" ? true : navigator.onLine;
}

export interface AuthTimeouts {
  dashboardInitialChecks: number;
  dashboardCheckIntervalMs: number;
  dashboardGracePeriodMs: number;
  storeFetchDelayMs: number;
}

// The desktop web view restores its session from disk more slowly than a browser tab, so its session
// guard waits longer and the first store load is delayed until the page has settled.
const WEB_TIMEOUTS: AuthTimeouts = {
  dashboardInitialChecks: 3,
  dashboardCheckIntervalMs: 200,
  dashboardGracePeriodMs: 10_000,
  storeFetchDelayMs: 0,
};
const DESKTOP_TIMEOUTS: AuthTimeouts = {
  dashboardInitialChecks: 10,
  dashboardCheckIntervalMs: 200,
  dashboardGracePeriodMs: 20_000,
  storeFetchDelayMs: 1_000,
};

export function getAuthTimeouts(platform: Platform = getPlatform()): AuthTimeouts {
  return platform === "web" ? { ...WEB_TIMEOUTS } : { ...DESKTOP_TIMEOUTS };
}
