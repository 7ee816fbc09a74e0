// Platform detection, the timing table it selects, and the session storage adapter.
import { afterEach, describe, expect, it, vi } from "vitest";
import { getAuthTimeouts, getPlatform } from "./platform";
import { clientInfo, createMemoryBackedStorage } from "./supabase";
import { getConfig } from "./config";

afterEach(() => {
  delete window.__ORVANTA__;
  delete window.__ORVANTA_CONFIG__;
  vi.restoreAllMocks();
});

describe("platform", () => {
  it("is desktop when the shell's bridge object is present, else web (static for file pages)", () => {
    expect(getPlatform()).toBe("web");
    window.__ORVANTA__ = {};
    expect(getPlatform()).toBe("desktop");
    expect(clientInfo()).toBe("orvanta-desktop");
  });

  it.each([
    ["web", 3, 10_000, 0],
    ["desktop", 10, 20_000, 1_000],
    ["static", 10, 20_000, 1_000],
  ] as const)("%s timings", (platform, checks, grace, delay) => {
    expect(getAuthTimeouts(platform)).toEqual({
      dashboardInitialChecks: checks,
      dashboardCheckIntervalMs: 200,
      dashboardGracePeriodMs: grace,
      storeFetchDelayMs: delay,
    });
  });
});

describe("memory-backed session storage", () => {
  it("writes through to local storage and keeps working when local storage refuses", () => {
    localStorage.clear();
    const storage = createMemoryBackedStorage(localStorage);
    storage.setItem("sb-auth-token", "s1");
    expect(localStorage.getItem("sb-auth-token")).toBe("s1");

    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    storage.setItem("sb-auth-token", "s2");
    expect(storage.getItem("sb-auth-token")).toBe("s2");
    storage.removeItem("sb-auth-token");
    expect(storage.getItem("sb-auth-token")).toBeNull();
    expect(localStorage.getItem("sb-auth-token")).toBeNull();
  });

  it("reads a session stored by an earlier run", () => {
    localStorage.setItem("sb-auth-token", "earlier");
    expect(createMemoryBackedStorage(localStorage).getItem("sb-auth-token")).toBe("earlier");
  });
});

describe("settings", () => {
  it("prefer the page's settings, the API base defaulting to the project URL", () => {
    window.__ORVANTA_CONFIG__ = { supabaseUrl: "http://127.0.0.1:1", supabaseAnonKey: "k" };
    expect(getConfig()).toEqual({
      supabaseUrl: "http://127.0.0.1:1",
      supabaseAnonKey: "k",
      apiBaseUrl: "http://127.0.0.1:1",
    });
  });
});
