// Benchmark of the calendar screen (/calendar, month view) in Chromium against a local service
// serving web/dist: navigation to the first painted event, and "Next" to the next month painted,
// with 3,000 events (100 of them daily recurring time blocks, expanded) against 100 in the same
// run; then the iCalendar export of 10,000 items against serialising the same items to JSON.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { startService } from "../../tests/support/service";
import { createConfirmedUser, signInInMemory } from "../../tests/support/clients";
import { launchBrowser } from "../../tests/support/browser";
import { exportEvents, writeCalendar } from "../src/features/planning/calendar/ical";
import type { Task, TimeBlock } from "../src/store";

const ROUNDS = 5;
const dist = fileURLToPath(new URL("../dist", import.meta.url));
const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];

/** `singles` dated tasks over this month and `recurring` daily blocks from its first day. */
const SIZES = [
  { label: "100 events", singles: 100, recurring: 0 },
  { label: "3000 events (100 recurring)", singles: 2_900, recurring: 100 },
];

type Service = Awaited<ReturnType<typeof startService>>;
type Browser = import("playwright-core").Browser;

export async function main(): Promise<void> {
  if (!existsSync(`${dist}/index.html`)) throw new Error("build web/dist first (npm run build)");
  const service = await startService({ webRoot: dist });
  const browser = await launchBrowser();
  try {
    const results = [];
    for (const size of SIZES) results.push(await measure(service, browser, size));
    for (const [i, size] of SIZES.entries()) {
      console.log(
        `calendar ${size.label}: first event painted ${results[i].paint.toFixed(1)} ms, ` +
          `next month painted ${results[i].next.toFixed(1)} ms (medians of ${ROUNDS})`,
      );
    }
    const [small, large] = results;
    console.log(
      `ratios 3000/100: first paint ${(large.paint / small.paint).toFixed(2)} (goal ≤ 2), ` +
        `next month ${(large.next / small.next).toFixed(2)} (goal ≤ 2)`,
    );
  } finally {
    await browser.close();
    await service.stop();
  }
  exportBench();
}

async function measure(service: Service, browser: Browser, size: (typeof SIZES)[number]) {
  const email = `bench-calendar-${size.singles}-${Date.now()}@example.test`;
  const password = "bench password 1234";
  await createConfirmedUser(service.url, service.serviceRoleKey, email, password);
  const { userId, session } = await signInInMemory(service.url, service.anonKey, email, password);
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addInitScript((session) => {
    if (!localStorage.getItem("sb-auth-token")) localStorage.setItem("sb-auth-token", session);
    // Records when the first event enters the DOM, then waits for it to be painted.
    new MutationObserver((_, observer) => {
      if (!document.querySelector('[data-testid="calendar-event"]')) return;
      observer.disconnect();
      requestAnimationFrame(() =>
        setTimeout(() => ((window as unknown as { __first: number }).__first = performance.now())),
      );
    }).observe(document, { childList: true, subtree: true });
  }, session);
  const page = await context.newPage();
  await page.goto(`${service.url}/calendar`);
  await page.getByText("Tâches non planifiées").waitFor({ timeout: 60_000 });
  await page.evaluate(
    ({ singles, recurring, userId }) => {
      // The screen may show before the application has created its database: opening it then
      // would create an empty one (and block the application's own upgrade), so wait for the
      // application's tables, and close the connection once written.
      const withTables = (deadline: number): Promise<IDBDatabase> =>
        new Promise((resolve, reject) => {
          const retry = () =>
            Date.now() > deadline
              ? reject(new Error("the application never created its database"))
              : setTimeout(() => withTables(deadline).then(resolve, reject), 50);
          const open = indexedDB.open("OrvantaDB");
          open.onupgradeneeded = () => open.transaction!.abort();
          open.onerror = (event) => {
            event.preventDefault();
            retry();
          };
          open.onsuccess = () => {
            const db = open.result;
            if (
              db.objectStoreNames.contains("tasks") &&
              db.objectStoreNames.contains("time_blocks")
            )
              return resolve(db);
            db.close();
            retry();
          };
        });
      return withTables(Date.now() + 60_000).then(
        (db) =>
          new Promise<void>((resolve, reject) => {
            const tx = db.transaction(["tasks", "time_blocks"], "readwrite");
            const now = new Date();
            const first = new Date(now.getFullYear(), now.getMonth(), 1, 9);
            const days = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
            const stamps = { version: 1, created_at: first, updated_at: first, synced: true };
            for (let i = 0; i < singles; i++) {
              const due = new Date(first.getTime() + (i % days) * 86_400_000 + (i % 8) * 3_600_000);
              tx.objectStore("tasks").put({
                id: crypto.randomUUID(),
                user_id: userId,
                title: `Tâche ${i}`,
                status: "todo",
                priority: (["low", "medium", "high"] as const)[i % 3],
                due_date: due,
                start_time: due,
                tags: [],
                ...stamps,
              });
            }
            const dtstart = first.toISOString().replace(/[-:]/g, "").slice(0, 15) + "Z";
            for (let i = 0; i < recurring; i++) {
              const start = new Date(first.getTime() + (i % 10) * 1_800_000);
              tx.objectStore("time_blocks").put({
                id: crypto.randomUUID(),
                user_id: userId,
                title: `Bloc ${i}`,
                start_time: start,
                end_time: new Date(start.getTime() + 1_800_000),
                color: "#3b82f6",
                is_locked: false,
                is_recurring: true,
                recurrence_rule: `DTSTART:${dtstart}\nRRULE:FREQ=DAILY`,
                ...stamps,
              });
            }
            tx.oncomplete = () => {
              db.close();
              resolve();
            };
            tx.onerror = () => {
              db.close();
              reject(tx.error);
            };
          }),
      );
    },
    { singles: size.singles, recurring: size.recurring, userId },
  );

  const paints: number[] = [];
  const nexts: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.goto(`${service.url}/calendar`);
    await page.waitForFunction(() => (window as unknown as { __first?: number }).__first);
    paints.push(await page.evaluate(() => (window as unknown as { __first: number }).__first));
    await settled(page);
    nexts.push(
      await page.evaluate(async () => {
        const title = document.querySelector('[data-testid="calendar-title"]')!;
        const before = title.textContent;
        const next = document.querySelector<HTMLButtonElement>('button[aria-label="Next"]')!;
        const start = performance.now();
        next.click();
        const deadline = start + 60_000;
        while (title.textContent === before) {
          if (performance.now() > deadline) throw new Error("the next month never showed");
          await new Promise((r) => setTimeout(r));
        }
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
        const took = performance.now() - start;
        document.querySelector<HTMLButtonElement>('button[aria-label="Previous"]')!.click();
        return took;
      }),
    );
  }
  await context.close();
  return { paint: median(paints), next: median(nexts) };
}

/** Waits for the screen's loading to end (the neighbouring screens prefetched a moment after
 * arrival, requests answered, an idle moment), so that moving to the next month is timed alone. */
async function settled(page: import("playwright-core").Page) {
  await page.waitForSelector('link[rel="prefetch"]', { state: "attached", timeout: 15_000 });
  await page.waitForLoadState("networkidle");
  await page.evaluate(
    () =>
      new Promise<void>((resolve) =>
        requestIdleCallback(() => requestAnimationFrame(() => setTimeout(resolve)), {
          timeout: 5_000,
        }),
      ),
  );
}

/** The export's writer against JSON over the same 10,000 items, in this process. */
function exportBench() {
  const at = new Date(Date.UTC(2026, 2, 1, 9));
  const stamps = { user_id: "u", version: 1, created_at: at, updated_at: at, synced: true };
  const tasks: Task[] = [];
  const blocks: TimeBlock[] = [];
  for (let i = 0; i < 5_000; i++) {
    const due = new Date(at.getTime() + i * 3_600_000);
    tasks.push({
      ...stamps,
      id: crypto.randomUUID(),
      title: `Tâche ${i}; revue, équipe`,
      description:
        i % 2 ? `Une description assez longue pour être pliée en plusieurs lignes ${i}` : null,
      status: "todo",
      priority: "medium",
      tags: ["travail"],
      due_date: due,
      start_time: due,
      end_time: new Date(due.getTime() + 3_600_000),
      recurrence_rule: i % 50 ? null : "DTSTART:20260301T090000Z\nRRULE:FREQ=WEEKLY",
    });
    blocks.push({
      ...stamps,
      id: crypto.randomUUID(),
      title: `Bloc ${i}`,
      start_time: due,
      end_time: new Date(due.getTime() + 1_800_000),
      color: "#3b82f6",
      is_locked: false,
      is_recurring: false,
    });
  }
  const time = (run: () => unknown) => {
    const runs: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const start = performance.now();
      run();
      runs.push(performance.now() - start);
    }
    return median(runs);
  };
  const ics = time(() => writeCalendar(exportEvents(tasks, blocks)));
  const json = time(() => JSON.stringify([...tasks, ...blocks]));
  console.log(
    `export of 10000 items: iCalendar ${ics.toFixed(1)} ms, JSON ${json.toFixed(1)} ms ` +
      `(ratio ${(ics / json).toFixed(2)}, medians of ${ROUNDS})`,
  );
}
