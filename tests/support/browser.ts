// Debian's Chromium through playwright-core, with the flags every browser test uses, and pages
// that record what went wrong in them (console errors, uncaught exceptions, failed requests).
import {
  chromium,
  type Browser,
  type BrowserContext,
  type BrowserContextOptions,
  type Page,
} from "playwright-core";

/** Debian's Chromium; tests never download a browser of their own. */
export const CHROMIUM_PATH = "/usr/bin/chromium";

export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

/** A fresh browser (its own temporary profile). */
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
}

export interface WatchedPage {
  page: Page;
  /** Console errors, uncaught exceptions and failed requests seen so far. */
  problems: string[];
  close(): Promise<void>;
}

/** A page in a new context (no shared storage) that records its problems. */
export async function openPage(browser: Browser): Promise<WatchedPage> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`exception: ${error.message}`));
  page.on("requestfailed", (request) => {
    // A navigation cancels what the previous document was still loading; that is not a fault.
    if (request.failure()?.errorText === "net::ERR_ABORTED") return;
    problems.push(`request failed: ${request.url()}`);
  });
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  return { page, problems, close: () => context.close() };
}

/** The path part of the page's address, once it has settled on `expected` (or what it is). */
export async function settledPath(
  page: Page,
  expected: string,
  timeoutMs = 20_000,
): Promise<string> {
  await page
    .waitForURL((url) => url.pathname === expected, { timeout: timeoutMs })
    .catch(() => undefined);
  return new URL(page.url()).pathname;
}

/**
 * A new context signed in with `session` (the stored session text, as signInInMemory gives it):
 * every page it opens starts with that session unless the page has replaced it.
 */
export async function signedInContext(
  browser: Browser,
  session: string,
  options: BrowserContextOptions = {},
): Promise<BrowserContext> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, ...options });
  await context.addInitScript((value) => {
    if (!localStorage.getItem("sb-auth-token")) localStorage.setItem("sb-auth-token", value);
  }, session);
  return context;
}

/**
 * A page of a new signed-in context (`signedInContext`), opened at `address` once a heading
 * named `heading` shows. `prepare` runs on the context first (permissions, init scripts).
 */
export async function openSignedIn(
  browser: Browser,
  address: string,
  session: string,
  heading: string,
  prepare?: (context: BrowserContext) => Promise<void>,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await signedInContext(browser, session);
  await prepare?.(context);
  const page = await context.newPage();
  await page.goto(address);
  await page.getByRole("heading", { name: heading }).waitFor({ timeout: 60_000 });
  return { context, page };
}
