// Browser "devices" for the sync tests: a persistent Chromium profile on the store harness page,
// driven through the real store layer on `window.store`.
import type { BrowserContext, Page } from "playwright-core";
import { newProfile, openHarness } from "../store/harness";
import type * as StoreModule from "../../src/store";

export type StoreApi = typeof StoreModule & { errorToasts(): string[] };

export interface Device {
  context: BrowserContext;
  page: Page;
  profile: string;
  run<T, A = undefined>(fn: (store: StoreApi, arg: A) => T | Promise<T>, arg?: A): Promise<T>;
  signIn(email: string, password: string): Promise<void>;
  sync(): Promise<void>;
  close(): Promise<void>;
}

export async function openDevice(url: string, profile?: string): Promise<Device> {
  const dir = profile ?? (await newProfile());
  const { context, page } = await openHarness(dir, url + "/");
  const run = <T, A = undefined>(fn: (s: StoreApi, arg: A) => T | Promise<T>, arg?: A) =>
    page.evaluate(
      ([source, value]) => {
        const store = (window as unknown as { store: StoreApi }).store;
        return new Function("store", "arg", `return (${source})(store, arg);`)(store, value);
      },
      [fn.toString(), arg] as const,
    ) as Promise<T>;
  return {
    context,
    page,
    profile: dir,
    run,
    async signIn(email, password) {
      const error = await run(
        async (s, creds) =>
          (await s.getSupabase().auth.signInWithPassword(creds)).error?.message ?? null,
        { email, password },
      );
      if (error) throw new Error(error);
    },
    sync: () => run((s) => s.useSyncStore.getState().runManualSync()),
    close: () => context.close(),
  };
}
