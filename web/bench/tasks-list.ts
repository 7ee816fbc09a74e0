// Benchmark of the tasks screen (/tasks) in Chromium against a local service serving web/dist:
// time from navigation to the first painted task card, and per keystroke of the search field:
// input to the list's update in the document (the work a keystroke costs, compared with the frame
// budget) and input to the next frame (which also holds the wait for that frame), with 5,000
// local tasks against 100 in the same run.
import type { Browser } from "playwright-core";
import {
  firstPaint,
  median,
  putRecords,
  signedInPage,
  withServiceAndBrowser,
  type Service,
} from "./support";

const SIZES = [100, 5_000];
const ROUNDS = 5;
const QUERY = "tâche 4 rapport";

export async function main(): Promise<void> {
  await withServiceAndBrowser(async (service, browser) => {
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
  });
}

async function measure(service: Service, browser: Browser, size: number) {
  const { page, userId, close } = await signedInPage(
    service,
    browser,
    `tasks-${size}`,
    '[data-testid="task-card"]',
  );
  await page.goto(`${service.url}/tasks`);
  await page.getByRole("heading", { name: "Mes Tâches" }).waitFor({ timeout: 60_000 });
  const base = Date.UTC(2025, 0, 1);
  const tasks = Array.from({ length: size }, (_, i) => {
    const at = new Date(base + i * 60_000);
    return {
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
    };
  });
  await putRecords(page, { tasks });

  const paints: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    paints.push(await firstPaint(page, `${service.url}/tasks`));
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
  await close();
  return { paint: median(paints), key: median(keys.times), update: median(keys.updates) };
}
