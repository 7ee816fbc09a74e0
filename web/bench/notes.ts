// Benchmark of the notes screen (/notes) and its editor in Chromium against a local service
// serving web/dist, large against small in the same run:
// - typing: key press to the next painted frame, in a 50,000-character note against a
//   500-character one, typed in alternate bursts, and the longest main-thread task while an
//   automatic save runs;
// - the list: navigation to the first painted note card with 5,000 notes against 100, and a
//   search key press to the painted list.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Locator, Page } from "playwright-core";
import { startService } from "../../tests/support/service";
import { createConfirmedUser, signInInMemory } from "../../tests/support/clients";
import { launchBrowser } from "../../tests/support/browser";
import { putRecords } from "./support";

const LIST_SIZES = [100, 5_000];
const NOTE_SIZES = [500, 50_000];
const ROUNDS = 5;
const TYPING_ROUNDS = 5;
const KEYS = 30;
const QUERY = "note 4 rapport";
const dist = fileURLToPath(new URL("../dist", import.meta.url));

type Service = Awaited<ReturnType<typeof startService>>;
type Probe = Record<string, unknown>;
const sorted = (values: number[]) => [...values].sort((a, b) => a - b);
const quantile = (values: number[], q: number) =>
  sorted(values)[Math.min(values.length - 1, Math.floor(values.length * q))];

/** `NOTES_BENCH=typing` or `list` runs only that half. */
export async function main(part = process.env.NOTES_BENCH): Promise<void> {
  if (!existsSync(`${dist}/index.html`)) throw new Error("build web/dist first (npm run build)");
  const service = await startService({ webRoot: dist });
  const browser = await launchBrowser();
  try {
    if (part !== "list") await reportTyping(service, browser);
    if (part !== "typing") await reportList(service, browser);
  } finally {
    await browser.close();
    await service.stop();
  }
}

async function reportTyping(service: Service, browser: Browser) {
  const { result: typing, roundRatios } = await measureTyping(service, browser);
  for (const n of NOTE_SIZES) {
    const t = typing[n];
    console.log(
      `note of ${n} characters: key to paint p50 ${t.p50.toFixed(1)} ms, p95 ${t.p95.toFixed(1)} ms; ` +
        `longest main-thread task while saving ${t.longestSaveTask.toFixed(0)} ms`,
    );
  }
  const [small, large] = NOTE_SIZES.map((n) => typing[n]);
  console.log(
    `typing p50 ratio 50000/500: ${(large.p50 / small.p50).toFixed(2)} (goal ≤ 1.5); ` +
      `per round of ${KEYS} keys: ${roundRatios.map((r) => r.toFixed(2)).join(", ")}`,
  );
}

async function reportList(service: Service, browser: Browser) {
  const list: Record<number, Awaited<ReturnType<typeof measureList>>> = {};
  for (const size of LIST_SIZES) list[size] = await measureList(service, browser, size);
  for (const n of LIST_SIZES) {
    const l = list[n];
    console.log(
      `notes ${n}: first card painted ${l.paint.toFixed(1)} ms (median of ${ROUNDS}), ` +
        `search key to painted list p50 ${l.p50.toFixed(1)} ms, p95 ${l.p95.toFixed(1)} ms ` +
        `(a bare input field: p50 ${l.bare.toFixed(1)} ms); script time per key ` +
        `p50 ${l.work.toFixed(1)} ms (bare field ${l.bareWork.toFixed(1)} ms)`,
    );
  }
  const [few, many] = LIST_SIZES.map((n) => list[n]);
  console.log(
    `first paint ratio 5000/100: ${(many.paint / few.paint).toFixed(2)} (goal ≤ 2); ` +
      `search key at 5000: painted p50 ${many.p50.toFixed(1)} ms against ` +
      `${many.bare.toFixed(1)} ms for a bare field in the same page, script time p50 ` +
      `${many.work.toFixed(1)} ms (goal: within one frame, 16.7 ms)`,
  );
}

/**
 * Records in `__keys`, for each key press, its time (from the keydown's own time stamp) to the
 * frame painted after its character went in: the input event, the next animation frame, then the
 * task after that frame's paint; and in `__work` the page's script time for it: from the first
 * keydown listener to the end of the input event, the screen's synchronous update included.
 * Runs in the page.
 */
function installKeyProbe() {
  const keys: number[] = [];
  const work: number[] = [];
  Object.assign(window, { __keys: keys, __work: work });
  let pressed: { stamp: number; seen: number } | null = null;
  let handled: number | null = null;
  document.addEventListener(
    "keydown",
    (event) => (pressed = { stamp: event.timeStamp, seen: performance.now() }),
    true,
  );
  document.addEventListener(
    "input",
    () => {
      if (pressed === null) return;
      const { stamp, seen } = pressed;
      pressed = null;
      handled = null;
      requestAnimationFrame(() => {
        work.push((handled ?? performance.now()) - seen);
        setTimeout(() => keys.push(performance.now() - stamp));
      });
    },
    true,
  );
  // On the window, after the page's own listeners: the screen has handled the input by then (a
  // discrete event's update renders before the next listener runs).
  window.addEventListener("input", () => (handled ??= performance.now()));
}

const keyCount = (page: Page) =>
  page.evaluate(() => ((window as unknown as Probe).__keys as number[]).length);

/** Waits until `count` more keys than `from` were painted; returns those keys' times. */
async function keysSince(
  page: Page,
  from: number,
  count: number,
): Promise<{ keys: number[]; work: number[] }> {
  await page.waitForFunction(
    (n) => ((window as unknown as Probe).__keys as number[]).length >= n,
    from + count,
  );
  return page.evaluate((from) => {
    const probe = window as unknown as { __keys: number[]; __work: number[] };
    return { keys: probe.__keys.slice(from), work: probe.__work.slice(from) };
  }, from);
}

/** A signed-in page of a fresh account, with `seed` run on every document before the app. */
async function signedInPage(service: Service, browser: Browser, name: string) {
  const email = `bench-${name}-${Date.now()}@example.test`;
  const password = "bench password 1234";
  await createConfirmedUser(service.url, service.serviceRoleKey, email, password);
  const { userId, session } = await signInInMemory(service.url, service.anonKey, email, password);
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addInitScript((session) => {
    if (!localStorage.getItem("sb-auth-token")) localStorage.setItem("sb-auth-token", session);
  }, session);
  const page = await context.newPage();
  await page.goto(`${service.url}/notes`);
  await page.getByRole("heading", { name: "Mes Notes" }).waitFor({ timeout: 60_000 });
  return { page, context, userId };
}

/** Puts notes straight into the local database, as a device that has them already would. */
function putNotes(page: Page, notes: Probe[]) {
  return putRecords(page, {
    notes: notes.map((note) => ({
      ...note,
      created_at: new Date(note.created_at as number),
      updated_at: new Date(note.updated_at as number),
    })),
  });
}

function note(userId: string, i: number, title: string, content: string, blocks?: unknown[]) {
  const at = Date.UTC(2025, 0, 1) + i * 60_000;
  return {
    id: crypto.randomUUID(),
    user_id: userId,
    title,
    content,
    content_format: "blocks",
    ...(blocks ? { content_blocks: blocks } : {}),
    tags: [],
    version: 1,
    created_at: at,
    updated_at: at,
    synced: true,
  };
}

/** A note of about `size` characters as 200-character paragraphs. */
function bigNote(userId: string, size: number) {
  const words = "le projet avance bien et l'équipe prépare la suite du travail ".repeat(4);
  const paragraphs = Array.from({ length: Math.max(1, Math.round(size / 200)) }, (_, i) =>
    `${i} ${words}`.slice(0, 200),
  );
  const blocks = paragraphs.map((text, i) => ({
    id: `p${i}`,
    type: "paragraph",
    props: {},
    content: [{ type: "text", text, styles: {} }],
    children: [],
  }));
  return note(userId, 0, `Note de ${size}`, paragraphs.join("\n\n"), blocks);
}

/** A signed-in page with one note of `size` characters open, its caret at the note's end. */
async function openTyping(service: Service, browser: Browser, size: number) {
  const { page, context, userId } = await signedInPage(service, browser, `typing-${size}`);
  const big = bigNote(userId, size);
  await putNotes(page, [big]);
  await page.addInitScript(installKeyProbe);
  await page.addInitScript(() => {
    const p = window as unknown as Probe;
    p.__tasks = [] as [number, number][];
    p.__saving = [] as [number, number][];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        (p.__tasks as [number, number][]).push([entry.startTime, entry.duration]);
      }
    }).observe({ type: "longtask", buffered: true });
    // When the save badge reads "Enregistrement...", a save is running.
    let since: number | null = null;
    new MutationObserver(() => {
      const badge = document.querySelector('[data-testid="save-status"]');
      const saving = badge?.textContent === "Enregistrement...";
      if (saving && since === null) since = performance.now();
      if (!saving && since !== null) {
        (p.__saving as [number, number][]).push([since, performance.now()]);
        since = null;
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  await page.goto(`${service.url}/notes?id=${big.id}`);
  const last = page.locator(".bn-editor [data-content-type]").last();
  await last.waitFor({ timeout: 60_000 });
  await last.click();
  await page.keyboard.press("End");
  // The badge itself is watched: a text search over a 50,000-character page would load the
  // main thread the bench measures.
  const status = (text: string) => page.locator('[data-testid="save-status"]', { hasText: text });
  await status("Enregistré").waitFor();

  /** Types `count` keys, lets the automatic save run, and returns their latencies. */
  async function burst(count: number): Promise<number[]> {
    // The page typed into is the active one: a page left in the background gets no frames.
    await page.bringToFront();
    const before = await keyCount(page);
    for (let i = 0; i < count; i++) await page.keyboard.press(i % 10 === 9 ? "Space" : "a");
    await status("Enregistré à l'instant").waitFor();
    return (await keysSince(page, before, count)).keys;
  }

  /** The longest main-thread task that overlapped a save; closes the page. */
  async function finish(): Promise<number> {
    const { tasks, saving } = await page.evaluate(() => ({
      tasks: (window as unknown as Probe).__tasks as [number, number][],
      saving: (window as unknown as Probe).__saving as [number, number][],
    }));
    await context.close();
    const duringSave = tasks
      .filter(([start, duration]) => saving.some(([a, b]) => start < b && start + duration > a))
      .map(([, duration]) => duration);
    return duringSave.length ? Math.max(...duringSave) : 0;
  }
  return { burst, finish };
}

/** Both notes open side by side, typed into in alternate bursts so that load drift hits both. */
async function measureTyping(service: Service, browser: Browser) {
  const pages = [];
  for (const size of NOTE_SIZES) pages.push(await openTyping(service, browser, size));
  // A first burst in each, not counted: the code is compiled and the opened note settled.
  for (const typing of pages) await typing.burst(KEYS);
  const keys: number[][] = NOTE_SIZES.map(() => []);
  const roundRatios: number[] = [];
  for (let round = 0; round < TYPING_ROUNDS; round++) {
    const p50s: number[] = [];
    for (const [i, typing] of pages.entries()) {
      const times = await typing.burst(KEYS);
      keys[i].push(...times);
      p50s.push(quantile(times, 0.5));
    }
    roundRatios.push(p50s[1] / p50s[0]);
  }
  const result: Record<number, { p50: number; p95: number; longestSaveTask: number }> = {};
  for (const [i, size] of NOTE_SIZES.entries()) {
    result[size] = {
      p50: quantile(keys[i], 0.5),
      p95: quantile(keys[i], 0.95),
      longestSaveTask: await pages[i].finish(),
    };
  }
  return { result, roundRatios };
}

async function measureList(service: Service, browser: Browser, size: number) {
  const { page, context, userId } = await signedInPage(service, browser, `list-${size}`);
  const notes = Array.from({ length: size }, (_, i) =>
    note(
      userId,
      i,
      `Note ${i} ${i % 7 === 0 ? "rapport" : "revue"}`,
      `## Contenu ${i}\n\nTexte de la note numéro ${i}, avec **quelques** mots.`,
    ),
  );
  await putNotes(page, notes);
  await page.addInitScript(() => {
    // Records when the first note card enters the document, then waits for it to be painted.
    new MutationObserver((_, observer) => {
      if (!document.querySelector('[data-testid="note-card"]')) return;
      observer.disconnect();
      requestAnimationFrame(() =>
        setTimeout(() => ((window as unknown as Probe).__firstCard = performance.now())),
      );
    }).observe(document, { childList: true, subtree: true });
  });
  const paints: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.goto(`${service.url}/notes`);
    await page.waitForFunction(() => (window as unknown as Probe).__firstCard);
    paints.push(await page.evaluate(() => (window as unknown as Probe).__firstCard as number));
  }
  // Real key presses in the search field, each timed to the frame painted after it; then the
  // same keys in a bare input field added to the page, which nothing listens to: the floor of
  // this measure (the wait for the next frame and the browser's own work).
  await page.evaluate(installKeyProbe);
  const typeQuery = async (field: Locator) => {
    const keys: number[] = [];
    const work: number[] = [];
    for (let round = 0; round < 3; round++) {
      await field.click();
      const before = await keyCount(page);
      for (const key of QUERY) await page.keyboard.press(key === " " ? "Space" : key);
      const typed = await keysSince(page, before, QUERY.length);
      keys.push(...typed.keys);
      work.push(...typed.work);
      await field.fill("");
    }
    return { p50: quantile(keys, 0.5), p95: quantile(keys, 0.95), work: quantile(work, 0.5) };
  };
  const search = await typeQuery(page.getByLabel("Rechercher une note"));
  await page.evaluate(() => {
    const bare = document.createElement("input");
    bare.id = "bench-bare-input";
    // Over the page's top corner: clicking it scrolls nothing (a scroll would grow the list).
    bare.style.cssText = "position: fixed; top: 0; left: 0; z-index: 9999";
    document.body.append(bare);
  });
  const bare = await typeQuery(page.locator("#bench-bare-input"));
  await context.close();
  return { paint: quantile(paints, 0.5), ...search, bare: bare.p50, bareWork: bare.work };
}
