// Benchmark of the tasks screen (/tasks) in Chromium against a local service serving web/dist:
// time from navigation to the first painted task card, and per keystroke of the search field:
// input to the list's update in the document (the work a keystroke costs, compared with the frame
// budget) and input to the next frame (which also holds the wait for that frame), with 5,000
// local tasks against 100 in the same run.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { startService } from "../../tests/support/service";
import { createConfirmedUser, signInInMemory } from "../../tests/support/clients";
import { launchBrowser } from "../../tests/support/browser";

const SIZES = [100, 5_000];
const ROUNDS = 5;
const QUERY = "tâche 4 rapport";
const dist = fileURLToPath(new URL("../dist", import.meta.url));

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];

export async function main(): Promise<void> {
  if (!existsSync(`${dist}/index.html`)) throw new Error("build web/dist first (npm run build)");
  const service = await startService({ webRoot: dist });
  const browser = await launchBrowser();
  try {
    const results: Record<number, { paint: number; key: number; update: number }> = {};
    for (const size of SIZES) results[size] = await measure(service, browser, size);
    const [small, large] = SIZES.map((n) => results[n]);
    for (const n of SIZES) {
      console.log(
        `tasks ${n}: first card painted ${results[n].paint.toFixed(1)} ms (median of ${ROUNDS}), ` +
          `search keystroke: list updated ${results[n].update.toFixed(2)} ms, ` +
          `next frame ${results[n].key.toFixed(2)} ms (medians)`,
      );
    }
    console.log(
      `first paint ratio 5000/100: ${(large.paint / small.paint).toFixed(2)} (goal < 2); ` +
        `keystroke at 5000: list updated ${large.update.toFixed(2)} ms median (goal < 16.7)`,
    );
  } finally {
    await browser.close();
    await service.stop();
  }
}

type Service = Awaited<ReturnType<typeof startService>>;

async function measure(service: Service, browser: import("playwright-core").Browser, size: number) {
  const email = `bench-tasks-${size}-${Date.now()}@example.test`;
  const password = "bench password 1234";
  await createConfirmedUser(service.url, service.serviceRoleKey, email, password);
  const { userId, session } = await signInInMemory(service.url, service.anonKey, email, password);

  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addInitScript((session) => {
    if (!localStorage.getItem("sb-auth-token")) localStorage.setItem("sb-auth-token", session);
    // Records when the first task card enters the DOM, then waits for it to be painted.
    new MutationObserver((_, observer) => {
      if (!document.querySelector('[data-testid="task-card"]')) return;
      observer.disconnect();
      requestAnimationFrame(() =>
        setTimeout(
          () => ((window as unknown as { __firstCard: number }).__firstCard = performance.now()),
        ),
      );
    }).observe(document, { childList: true, subtree: true });
  }, session);
  const page = await context.newPage();
  await page.goto(`${service.url}/tasks`);
  await page.getByRole("heading", { name: "Mes Tâches" }).waitFor({ timeout: 60_000 });
  await page.evaluate(
    ({ size, userId }) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open("OrvantaDB");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction("tasks", "readwrite");
          const store = tx.objectStore("tasks");
          const base = Date.UTC(2025, 0, 1);
          for (let i = 0; i < size; i++) {
            const at = new Date(base + i * 60_000);
            store.put({
              id: crypto.randomUUID(),
              user_id: userId,
              title: `Tâche ${i} ${i % 7 === 0 ? "rapport" : "revue"}`,
              description: `Description de la tâche numéro ${i}`,
              status: (["todo", "in-progress", "done"] as const)[i % 3],
              priority: (["low", "medium", "high"] as const)[i % 3],
              tags: [],
              ai_prompts: [],
              version: 1,
              created_at: at,
              updated_at: at,
              synced: true,
            });
          }
          tx.oncomplete = () => resolve();
          tx.onerror = () => reject(tx.error);
        };
      }),
    { size, userId },
  );

  const paints: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    await page.goto(`${service.url}/tasks`);
    await page.waitForFunction(() => (window as unknown as { __firstCard?: number }).__firstCard);
    paints.push(
      await page.evaluate(() => (window as unknown as { __firstCard: number }).__firstCard),
    );
  }

  const keys = await page.evaluate(async (query) => {
    const input = document.querySelector<HTMLInputElement>(
      'input[aria-label="Rechercher une tâche"]',
    )!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
    // Resolves with the time of the next change to the document (the list's commit), or null.
    const nextUpdate = () =>
      new Promise<number | null>((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          clearTimeout(timeout);
          resolve(performance.now());
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        const timeout = setTimeout(() => {
          observer.disconnect();
          resolve(null);
        }, 1_000);
      });
    const times: number[] = [];
    const updates: number[] = [];
    for (let round = 0; round < 3; round++) {
      for (let i = 1; i <= query.length; i++) {
        const updated = nextUpdate();
        const start = performance.now();
        setValue.call(input, query.slice(0, i));
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        times.push(performance.now() - start);
        const at = await updated;
        if (at !== null) updates.push(at - start);
      }
      setValue.call(input, "");
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      await frame();
    }
    return { times, updates };
  }, QUERY);
  await context.close();
  return { paint: median(paints), key: median(keys.times), update: median(keys.updates) };
}
