// Whether the component renders in the live page rather than in a prerender: controls that depend
// on the page's own state (theme, session) stay inactive until then.
import { useSyncExternalStore } from "react";

const noSubscription = () => () => {};

export function useMounted(): boolean {
  return useSyncExternalStore(
    noSubscription,
    () => true,
    () => false,
  );
}
