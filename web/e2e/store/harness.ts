// Builds the store harness page (harness/) with Vite into a temporary folder the service serves
// with --web-root, and opens it in Debian's Chromium with a persistent profile, so a test can close
// the browser and reopen the same IndexedDB and local storage.
import { rmSync } from "node:fs";
import { mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { afterAll } from "vitest";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "../../../tests/support/browser";

const here = path.dirname(fileURLToPath(import.meta.url));

// Built pages and browser profiles are removed after the test file, whose own closing hooks,
// registered later, run first and close its browsers; a benchmark, which has no test file, removes
// them as it exits.
const made: string[] = [];
const removeMade = () =>
  made.splice(0).forEach((dir) => rmSync(dir, { recursive: true, force: true }));
if (process.env.VITEST) afterAll(removeMade);
else process.once("exit", removeMade);

async function tempDir(prefix: string): Promise<string> {
  const dir = await mkdtemp(path.join(tmpdir(), prefix));
  made.push(dir);
  return dir;
}

export async function buildHarness(): Promise<string> {
  const outDir = await tempDir("orvanta-store-harness-");
  await build({
    configFile: false,
    logLevel: "error",
    root: path.join(here, "harness"),
    build: { outDir, emptyOutDir: true, minify: false },
  });
  return outDir;
}

export async function newProfile(): Promise<string> {
  return tempDir("orvanta-store-profile-");
}

export async function openHarness(
  profile: string,
  url: string,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM_PATH,
    args: CHROMIUM_ARGS,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  page.on("pageerror", (error) => console.error("[harness page]", error));
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  return { context, page };
}

/**
 * Runs `fn` in the harness page with `window.store` as its first argument. `fn` travels as source
 * text, so it may use only its arguments (`arg` must survive structured cloning).
 */
export function inHarness<S, T, A = undefined>(
  page: Page,
  fn: (store: S, arg: A) => T | Promise<T>,
  arg?: A,
): Promise<T> {
  return page.evaluate(
    ([source, value]) => {
      const store = (window as unknown as { store: unknown }).store;
      return new Function("store", "arg", `return (${source})(store, arg);`)(store, value);
    },
    [fn.toString(), arg] as const,
  ) as Promise<T>;
}
