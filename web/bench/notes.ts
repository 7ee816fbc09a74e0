// Benchmark of the notes screen (/notes) and its editor in Chromium against a local service
// serving web/dist, large against small in the same run:
// - typing: key press to the next painted frame, in a 50,000-character note against a
//   500-character one, and the longest main-thread task while an automatic save runs;
// - the list: navigation to the first painted note card with 5,000 notes against 100, and a
//   search keystroke's input to the list's update.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { startService } from "../../tests/support/service";
import { createConfirmedUser, signInInMemory } from "../../tests/support/clients";
import { launchBrowser } from "../../tests/support/browser";
import { putRecords } from "./support";

const LIST_SIZES = [100, 5_000];
const NOTE_SIZES = [500, 50_000];
const ROUNDS = 5;
const KEYS = 60;
const QUERY = "note 4 rapport";
const dist = fileURLToPath(new URL("../dist", import.meta.url));

type Service = Awaited<ReturnType<typeof startService>>;
type Probe = Record<string, unknown>;
const sorted = (values: number[]) => [...values].sort((a, b) => a - b);
const quantile = (values: number[], q: number) =>
  sorted(values)[Math.min(values.length - 1, Math.floor(values.length * q))];

export async function main(): Promise<void> {
  if (!existsSync(`${dist}/index.html`)) throw new Error("build web/dist first (npm run build)");
  const service = await startService({ webRoot: dist });
  const browser = await launchBrowser();
  try {
    const typing: Record<number, { p50: number; p95: number; longestSaveTask: number }> = {};
    for (const size of NOTE_SIZES) typing[size] = await measureTyping(service, browser, size);
    const list: Record<number, { paint: number; update: number }> = {};
    for (const size of LIST_SIZES) list[size] = await measureList(service, browser, size);

    for (const n of NOTE_SIZES) {
      const t = typing[n];
      console.log(
        `note of ${n} characters: key to paint p50 ${t.p50.toFixed(1)} ms, p95 ${t.p95.toFixed(1)} ms; ` +
          `longest main-thread task while saving ${t.longestSaveTask.toFixed(0)} ms`,
      );
    }
    const [small, large] = NOTE_SIZES.map((n) => typing[n]);
    console.log(`typing p50 ratio 50000/500: ${(large.p50 / small.p50).toFixed(2)} (goal ≤ 1.5)`);
    for (const n of LIST_SIZES) {
      console.log(
        `notes ${n}: first card painted ${list[n].paint.toFixed(1)} ms (median of ${ROUNDS}), ` +
          `search keystroke: list updated ${list[n].update.toFixed(2)} ms (median)`,
      );
    }
    const [few, many] = LIST_SIZES.map((n) => list[n]);
    console.log(
      `first paint ratio 5000/100: ${(many.paint / few.paint).toFixed(2)} (goal ≤ 2); ` +
        `keystroke at 5000: list updated ${many.update.toFixed(2)} ms median (goal < 16.7)`,
    );
  } finally {
    await browser.close();
    await service.stop();
  }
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

async function measureTyping(service: Service, browser: Browser, size: number) {
  const { page, context, userId } = await signedInPage(service, browser, `typing-${size}`);
  const big = bigNote(userId, size);
  await putNotes(page, [big]);
  await page.addInitScript(() => {
    const p = window as unknown as Probe;
    p.__keys = [] as number[];
    p.__tasks = [] as [number, number][];
    p.__saving = [] as [number, number][];
    // Key press (the event's own time stamp) to the frame that follows it.
    document.addEventListener(
      "keydown",
      (event) =>
        requestAnimationFrame(() =>
          setTimeout(() => (p.__keys as number[]).push(performance.now() - event.timeStamp)),
        ),
      true,
    );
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
  await page.evaluate(() => (((window as unknown as Probe).__keys as number[]).length = 0));
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(i % 10 === 9 ? "Space" : "a");
    // A pause now and then lets the automatic save run between keystrokes.
    if (i % 20 === 19) await page.getByText(/^Enregistré à l'instant$/).waitFor();
  }
  await page.getByText(/^Enregistré à l'instant$/).waitFor();
  await page.waitForFunction(
    (n) => ((window as unknown as Probe).__keys as number[]).length >= n,
    KEYS,
  );
  const { keys, tasks, saving } = await page.evaluate(() => ({
    keys: (window as unknown as Probe).__keys as number[],
    tasks: (window as unknown as Probe).__tasks as [number, number][],
    saving: (window as unknown as Probe).__saving as [number, number][],
  }));
  const duringSave = tasks
    .filter(([start, duration]) => saving.some(([a, b]) => start < b && start + duration > a))
    .map(([, duration]) => duration);
  await context.close();
  return {
    p50: quantile(keys, 0.5),
    p95: quantile(keys, 0.95),
    longestSaveTask: duringSave.length ? Math.max(...duringSave) : 0,
  };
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
  const updates = await page.evaluate(async (query) => {
    const input = document.querySelector<HTMLInputElement>(
      'input[aria-label="Rechercher une note"]',
    )!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
    // The time of the list's next change after the keystroke, or null when it did not change.
    const nextUpdate = () =>
      new Promise<number | null>((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          clearTimeout(timeout);
          resolve(performance.now());
        });
        observer.observe(document.body, { childList: true, subtree: true });
        const timeout = setTimeout(() => {
          observer.disconnect();
          resolve(null);
        }, 1_000);
      });
    const times: number[] = [];
    for (let round = 0; round < 3; round++) {
      for (let i = 1; i <= query.length; i++) {
        const updated = nextUpdate();
        const start = performance.now();
        setValue.call(input, query.slice(0, i));
        input.dispatchEvent(new Event("input", { bubbles: true }));
        const at = await updated;
        if (at !== null) times.push(at - start);
        await frame();
      }
      setValue.call(input, "");
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      await frame();
    }
    return times;
  }, QUERY);
  await context.close();
  return { paint: quantile(paints, 0.5), update: quantile(updates, 0.5) };
}
