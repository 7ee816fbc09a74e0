// What the screen benchmarks share: the service serving web/dist with one browser, signed-in
// pages whose init script records when a first element of a screen is painted, and records put
// straight into the page's local database.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { startService } from "../../tests/support/service";
import { createConfirmedUser, signInInMemory } from "../../tests/support/clients";
import { launchBrowser } from "../../tests/support/browser";

export type Service = Awaited<ReturnType<typeof startService>>;

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];

/** The value below which `share` of the values fall (0.95 for p95). */
export const percentile = (values: number[], share: number) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];

/** Runs `body` against a service serving the built front end and a fresh Chromium. */
export async function withServiceAndBrowser(
  body: (service: Service, browser: Browser) => Promise<void>,
): Promise<void> {
  const dist = fileURLToPath(new URL("../dist", import.meta.url));
  if (!existsSync(`${dist}/index.html`)) throw new Error("build web/dist first (npm run build)");
  const service = await startService({ webRoot: dist });
  const browser = await launchBrowser();
  try {
    await body(service, browser);
  } finally {
    await browser.close();
    await service.stop();
  }
}

/**
 * A page of a new account in its own context. Every load of it sets `window.__firstPaint` to the
 * time the first element matching `selector` entered the document and was then painted.
 */
export async function signedInPage(
  service: Service,
  browser: Browser,
  label: string,
  selector: string,
): Promise<{ page: Page; userId: string; close(): Promise<void> }> {
  const email = `bench-${label}-${Date.now()}@example.test`;
  const password = "bench password 1234";
  await createConfirmedUser(service.url, service.serviceRoleKey, email, password);
  const { userId, session } = await signInInMemory(service.url, service.anonKey, email, password);
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addInitScript(
    ({ session, selector }) => {
      if (!localStorage.getItem("sb-auth-token")) localStorage.setItem("sb-auth-token", session);
      new MutationObserver((_, observer) => {
        if (!document.querySelector(selector)) return;
        observer.disconnect();
        requestAnimationFrame(() =>
          setTimeout(
            () =>
              ((window as unknown as { __firstPaint: number }).__firstPaint = performance.now()),
          ),
        );
      }).observe(document, { childList: true, subtree: true });
    },
    { session, selector },
  );
  return { page: await context.newPage(), userId, close: () => context.close() };
}

/** Loads `url` and returns the time its first marked element was painted. */
export async function firstPaint(page: Page, url: string): Promise<number> {
  await page.goto(url);
  await page.waitForFunction(() => (window as unknown as { __firstPaint?: number }).__firstPaint);
  return page.evaluate(() => (window as unknown as { __firstPaint: number }).__firstPaint);
}

/** Puts records into the local database's tables (already created by a first load). */
export function putRecords(page: Page, records: Record<string, object[]>): Promise<void> {
  return page.evaluate(
    (records) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open("OrvantaDB");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(Object.keys(records), "readwrite");
          for (const [table, rows] of Object.entries(records)) {
            for (const row of rows) tx.objectStore(table).put(row);
          }
          tx.oncomplete = () => resolve();
          tx.onerror = () => reject(tx.error);
        };
      }),
    records,
  );
}
