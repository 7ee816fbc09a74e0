// The main frame's background services, each independent of the others and stopped on unmount:
// the first data load, the embedding processing tick, the desktop update auto-check and prefetching
// of the screens the user is likely to open next. Their failures are logged at most, never shown.
import { useEffect } from "react";
import { useLocation } from "react-router";
import { findPage, prefetchNeighbours } from "../app/pages";
import { screenLoaders } from "../app/screens";
import {
  apiRequest,
  getAuthTimeouts,
  getPlatform,
  getSession,
  onAccountChange,
  useSyncStore,
} from "../store";

/**
 * Fills the stores once the page has settled, and again for each account that signs in: on a
 * machine that holds nothing of the account yet, every kind is pulled first (syncStore.ts).
 */
export function useFirstDataLoad(): void {
  useEffect(() => {
    const load = () =>
      useSyncStore
        .getState()
        .loadFirstData()
        .catch((error) => console.error("[Layout] Error fetching data:", error));
    const timer = setTimeout(load, getAuthTimeouts().storeFetchDelayMs);
    const stop = onAccountChange((userId) => {
      if (userId) void load();
    });
    return () => {
      clearTimeout(timer);
      stop();
    };
  }, []);
}

export const EMBEDDING_FIRST_TICK_MS = 5_000;
export const EMBEDDING_TICK_MS = 60_000;

/** Asks the service to work through queued embeddings; every failure is ignored. */
export async function processEmbeddings(): Promise<void> {
  const { session } = await getSession();
  // Signed out (the session guard is still deciding, or has sent the visitor away), the service
  // would only answer 401: skip the tick rather than send a request bound to fail.
  if (!session) return;
  await apiRequest("/api/embeddings/process", { method: "POST" }); // `processed` is not used
}

export function useEmbeddingTick(): void {
  useEffect(() => {
    let running = false;
    const tick = async () => {
      if (running) return;
      running = true;
      try {
        await processEmbeddings();
      } catch {
        // the next tick tries again
      } finally {
        running = false;
      }
    };
    let interval: ReturnType<typeof setInterval> | undefined;
    const first = setTimeout(() => {
      void tick();
      interval = setInterval(tick, EMBEDDING_TICK_MS);
    }, EMBEDDING_FIRST_TICK_MS);
    return () => {
      clearTimeout(first);
      clearInterval(interval);
    };
  }, []);
}

/**
 * Hook point of the desktop program's update auto-check (at most every 6 hours). The update bridge
 * is not built yet, so this checks nothing; it runs only on the desktop platform once it exists.
 */
export function useUpdateAutoCheck(): void {
  useEffect(() => {
    if (getPlatform() !== "desktop") return;
  }, []);
}

export const PREFETCH_DELAY_MS = 2_000;

const hinted = new Set<string>();

/**
 * Adds a document prefetch hint for `path` once, and warms the screen's code chunk, which is what
 * an in-app navigation actually waits for.
 */
export function prefetch(path: string): void {
  if (hinted.has(path)) return;
  hinted.add(path);
  const link = document.createElement("link");
  link.rel = "prefetch";
  link.as = "document";
  link.href = path;
  document.head.appendChild(link);
  const page = findPage(path);
  if (page) void screenLoaders[page.module]().catch(() => hinted.delete(path));
}

export function usePrefetch(): void {
  const { pathname } = useLocation();
  useEffect(() => {
    const timer = setTimeout(
      () => prefetchNeighbours(pathname).forEach(prefetch),
      PREFETCH_DELAY_MS,
    );
    return () => clearTimeout(timer);
  }, [pathname]);

  useEffect(() => {
    const onPointerOver = (event: PointerEvent) => {
      const anchor = (event.target as Element | null)?.closest?.("a[href]");
      if (!(anchor instanceof HTMLAnchorElement)) return;
      const url = new URL(anchor.href, window.location.href);
      if (url.origin === window.location.origin) prefetch(url.pathname);
    };
    document.addEventListener("pointerover", onPointerOver);
    return () => document.removeEventListener("pointerover", onPointerOver);
  }, []);
}
