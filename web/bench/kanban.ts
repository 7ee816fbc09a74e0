// Benchmark of the kanban screen (/kanban) in Chromium against a local service serving web/dist,
// with a board of 2,000 cards over 6 columns against one of 50 in the same run: navigation to the
// board painted with its cards; a keyboard drag's drop to the end of the first frame rendered
// with the card in its new column, marked unsynced, and to its local write stored; and the
// export of the large board in each format (the pictures hold every card), with whether the
// dialog showed its busy state.
import type { Page } from "playwright-core";
import {
  firstPaint,
  median,
  percentile,
  putRecords,
  signedInPage,
  withServiceAndBrowser,
  type Service,
} from "./support";

const SIZES = [50, 2_000];
const COLUMNS = ["Backlog", "To Do", "In Progress", "Review", "Testing", "Done"];
const ROUNDS = 5;
const MOVES = 16;
const FORMATS = ["JSON", "CSV", "Markdown", "PNG", "PDF"];
const EXPORT_TIMEOUT = 180_000;

/** `KANBAN_BENCH=drop` leaves out the exports. */
export async function main(part = process.env.KANBAN_BENCH): Promise<void> {
  await withServiceAndBrowser(async (service, browser) => {
    const paints: number[] = [];
    for (const size of SIZES) {
      const { page, userId, close } = await signedInPage(
        service,
        browser,
        `kanban-${size}`,
        '[data-testid="kanban-card"]',
      );
      try {
        await seedBoard(service, page, userId, size);
        const rounds: number[] = [];
        for (let round = 0; round < ROUNDS; round++) {
          rounds.push(await firstPaint(page, `${service.url}/kanban`));
        }
        paints.push(median(rounds));
        const { painted, stored } = await dropTimes(page);
        console.log(
          `kanban ${size} cards: board painted ${median(rounds).toFixed(1)} ms ` +
            `(median of ${ROUNDS}), drop to repaint p50 ${median(painted).toFixed(1)} ms, ` +
            `p95 ${percentile(painted, 0.95).toFixed(1)} ms, drop to local write stored ` +
            `p50 ${median(stored).toFixed(1)} ms (${painted.length} moves)`,
        );
        if (size === SIZES.at(-1) && part !== "drop") await exportTimes(page, size);
      } finally {
        await close();
      }
    }
    console.log(
      `board paint ratio ${SIZES.at(-1)}/${SIZES[0]}: ${(paints[1] / paints[0]).toFixed(2)} ` +
        `(goal ≤ 2; drop p50 goal ≤ 16.7 ms)`,
    );
  });
}

/** A default board of six columns with `size` tasks dealt round them, in the local database. */
async function seedBoard(service: Service, page: Page, userId: string, size: number) {
  await page.goto(`${service.url}/kanban`);
  await page.getByRole("heading", { name: "Kanban Board" }).waitFor({ timeout: 60_000 });
  const at = new Date(Date.UTC(2026, 0, 1));
  const stamps = { user_id: userId, version: 1, created_at: at, updated_at: at, synced: true };
  const board = {
    ...stamps,
    id: crypto.randomUUID(),
    title: "Bench",
    description: null,
    color: "#3b82f6",
    is_default: true,
    template_type: null,
  };
  const columns = COLUMNS.map((title, position) => ({
    ...stamps,
    id: crypto.randomUUID(),
    board_id: board.id,
    title,
    position,
    color: "#64748b",
    wip_limit: null,
    is_done_column: position === COLUMNS.length - 1,
  }));
  const tasks = Array.from({ length: size }, (_, i) => ({
    ...stamps,
    id: crypto.randomUUID(),
    title: `Tâche ${i}`,
    description: i % 2 ? `Description de la tâche numéro ${i}` : null,
    status: i % COLUMNS.length === COLUMNS.length - 1 ? "done" : "todo",
    priority: (["low", "medium", "high"] as const)[i % 3],
    tags: i % 4 ? [] : ["travail"],
    ai_prompts: [],
    board_id: board.id,
    column_id: columns[i % COLUMNS.length].id,
    board_position: Math.floor(i / COLUMNS.length),
  }));
  await putRecords(page, { boards: [board], board_columns: columns, tasks });
}

/** Per move: drop to the frame showing the card in place, and drop to its local write stored. */
interface DropTimes {
  painted: number[];
  stored: number[];
}

/**
 * Keyboard drags of a card between the first two columns: picked up, moved across, then timed
 * from the drop's key to the end of the first frame rendered with the card in the other column,
 * no longer dragged and marked unsynced; and to the local database holding the card there.
 */
async function dropTimes(page: Page): Promise<DropTimes> {
  await page.getByTestId("kanban-card").first().waitFor();
  return page.evaluate(async (moves) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
    /**
     * Runs `then` in a task of its own, queued now ahead of the page's own tasks (a frame under
     * way is rendered first): right after that frame, whatever the page had queued before.
     */
    const afterFrame = (then: () => void) =>
      (
        globalThis as unknown as {
          scheduler: { postTask(task: () => void, options: { priority: string }): Promise<void> };
        }
      ).scheduler.postTask(then, { priority: "user-blocking" });
    const until = async (ready: () => boolean | Promise<boolean>, what: string) => {
      const deadline = performance.now() + 30_000;
      while (!(await ready())) {
        if (performance.now() > deadline) throw new Error(`never ${what}`);
        await frame();
      }
    };
    const key = (target: EventTarget, code: string) =>
      target.dispatchEvent(
        new KeyboardEvent("keydown", { code, key: code === "Space" ? " " : code, bubbles: true }),
      );
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const open = indexedDB.open("OrvantaDB");
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const storedColumn = (id: string) =>
      new Promise<string | undefined>((resolve, reject) => {
        const get = db.transaction("tasks").objectStore("tasks").get(id);
        get.onsuccess = () => resolve(get.result?.column_id);
        get.onerror = () => reject(get.error);
      });
    const times: { painted: number[]; stored: number[] } = { painted: [], stored: [] };
    const moved = new Set<string>();
    for (let round = 0; round < moves; round++) {
      // Right from the first column to the second, then back left, found afresh each time in case
      // the board was drawn again. A move right into a column past the middle of the row scrolls
      // the row instead of moving the card, and is not what is timed here.
      const columns = [...document.querySelectorAll<HTMLElement>('[data-testid="kanban-column"]')];
      const rightwards = round % 2 === 0;
      const [from, to] = rightwards ? [columns[0], columns[1]] : [columns[1], columns[0]];
      // A card not moved yet (its unsynced mark may already show: a drop on a card renumbers the
      // cards under it, each write marking its card).
      const card = [...from.querySelectorAll<HTMLElement>('[data-testid="kanban-card"]')].find(
        (card) => !moved.has(card.dataset.taskId!),
      );
      if (!card) throw new Error(`no card left to move in round ${round}`);
      const id = card.dataset.taskId!;
      moved.add(id);
      const grip = card.querySelector<HTMLButtonElement>('button[aria-label^="Déplacer"]')!;
      // Picked up once shown as dragged and under the pointer (a pick-up during the last drop's
      // animation is ignored; keys before the drag has measured itself go nowhere).
      await until(() => {
        if (
          card.classList.contains("opacity-50") &&
          document.querySelector('[data-testid="dragged-card"]')
        )
          return true;
        grip.focus();
        key(grip, "Space");
        return false;
      }, `picked up card ${round}`);
      key(document, rightwards ? "ArrowRight" : "ArrowLeft");
      await until(
        () => Boolean(to.querySelector(`[data-task-id="${id}"]`)),
        `moved card ${round} over the next column`,
      );
      await frame();
      const placed = () => {
        const moved = to.querySelector(`[data-task-id="${id}"]`);
        return Boolean(
          moved &&
          !moved.classList.contains("opacity-50") &&
          moved.querySelector('[aria-label="Non synchronisé"]') &&
          !document.querySelector('[data-testid="dragged-card"]'),
        );
      };
      // The drop key goes in at the start of a frame, right after a task of the highest priority
      // is posted: it runs once the frame is rendered, before anything else queued. The time runs
      // from the key to the end of the rendering of the first frame that shows the card (looked at
      // again after each later frame while it does not).
      const { start, painted } = await new Promise<{ start: number; painted: number }>(
        (resolve, reject) => {
          let start = 0;
          const check = () => {
            const now = performance.now();
            if (placed()) resolve({ start, painted: now });
            else if (now > start + 30_000) reject(new Error(`card ${round} never shown`));
            else requestAnimationFrame(() => afterFrame(check));
          };
          requestAnimationFrame(() => {
            afterFrame(check);
            start = performance.now();
            key(document, "Space");
          });
        },
      );
      times.painted.push(painted - start);
      await until(
        async () => (await storedColumn(id)) === to.dataset.columnId,
        `stored card ${round}`,
      );
      times.stored.push(performance.now() - start);
      await frame();
    }
    db.close();
    return times;
  }, MOVES);
}

/** Each format exported from the dialog: click to the dialog closing, and whether it showed busy. */
async function exportTimes(page: Page, size: number) {
  for (const format of FORMATS) {
    await page.getByRole("button", { name: "Export", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Export Board" });
    await dialog.getByRole("radio", { name: new RegExp(format) }).click();
    const download = page.waitForEvent("download", { timeout: EXPORT_TIMEOUT });
    const timing = page.evaluate(
      (timeout) =>
        new Promise<{ ms: number; busyShown: boolean; done: boolean }>((resolve) => {
          const dialog = document.querySelector('[role="dialog"]')!;
          const button = [...dialog.querySelectorAll("button")].find(
            (b) => b.textContent === "Export",
          )!;
          let busyShown = false;
          const finish = (done: boolean) => {
            observer.disconnect();
            clearTimeout(timer);
            resolve({ ms: performance.now() - start, busyShown, done });
          };
          const observer = new MutationObserver(() => {
            if (dialog.textContent?.includes("Exporting...")) busyShown = true;
            if (!document.body.contains(dialog)) finish(true);
          });
          observer.observe(document.body, { childList: true, subtree: true, characterData: true });
          const timer = setTimeout(() => finish(false), timeout);
          const start = performance.now();
          button.click();
        }),
      EXPORT_TIMEOUT,
    );
    const [{ ms, busyShown, done }, file] = await Promise.all([timing, download.catch(() => null)]);
    console.log(
      `kanban export of ${size} cards as ${format}: ` +
        (done && file ? `${ms.toFixed(0)} ms` : `not done after ${ms.toFixed(0)} ms`) +
        `, busy state ${busyShown ? "shown" : "NOT shown"}`,
    );
    // Still running: the dialog stays busy, so the formats after it cannot be tried.
    if (!done) break;
  }
}
