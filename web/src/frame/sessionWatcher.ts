// The session watcher of every page: follows the backend client's auth events. A sign-out (also
// one caused by a refresh that failed) loads the sign-in page; a refreshed token or an updated user
// refreshes the current route's data after a short pause, a newer event replacing a pending one.
// The backend client is loaded after the first paint, so public pages do not wait for it.
import { useEffect } from "react";
import { useRevalidator } from "react-router";

export const TOKEN_REFRESH_DELAY_MS = 1_000;
export const USER_UPDATE_DELAY_MS = 500;

export function useSessionWatcher(): void {
  const revalidator = useRevalidator();
  useEffect(() => {
    let pending: ReturnType<typeof setTimeout> | undefined;
    const refreshLater = (ms: number) => {
      clearTimeout(pending);
      pending = setTimeout(() => void revalidator.revalidate(), ms);
    };
    let stopWatching: (() => void) | undefined;
    let active = true;
    import("../store")
      .then(({ onAuthChange }) => {
        if (!active) return;
        stopWatching = onAuthChange((event) => {
          if (event === "SIGNED_OUT") window.location.assign("/login/");
          else if (event === "TOKEN_REFRESHED") refreshLater(TOKEN_REFRESH_DELAY_MS);
          else if (event === "USER_UPDATED") refreshLater(USER_UPDATE_DELAY_MS);
        });
      })
      .catch((error) => console.warn("[Auth] session watcher not started:", error));
    return () => {
      active = false;
      clearTimeout(pending);
      stopWatching?.();
    };
    // The revalidator object changes identity on every navigation; the watcher lives with the page.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}
