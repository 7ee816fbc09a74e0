// Benchmark of the store layer's synchronisation in Chromium against a local service: replay of
// 5,000 queued task changes and the first data load of a fresh device (10,000 tasks, 1,000 notes,
// 200 folders), each reported as a ratio to the raw backend and local rates of the same rows
// measured in the same page and run, with the longest main-thread task of the first load.
import { startService, type Service } from "../../tests/support/service";
import { sql } from "../../tests/support/psql";
import { createConfirmedUser } from "../../tests/support/clients";
import { buildHarness, newProfile, openHarness } from "../e2e/store/harness";

const RAW_SINGLE = 1_000;
const REPLAYED = 5_000;
const PULLED = 10_000;
const NOTES = 1_000;
const FOLDERS = 200;

export async function main(): Promise<void> {
  const service = await startService({ webRoot: await buildHarness() });
  const email = `bench-${Date.now()}@example.test`;
  const password = "bench password 1234";
  await createConfirmedUser(service.url, service.serviceRoleKey, email, password);
  const { context, page } = await openHarness(await newProfile(), service.url + "/");
  try {
    const figures = await page.evaluate(
      async ({ email, password, rawSingle, replayed, pulled, notes, folders }) => {
        // eslint-disable-next-line @typescript-eslint/no-explicit-any
        const s = (window as any).store;
        const supabase = s.getSupabase();
        const signIn = await supabase.auth.signInWithPassword({ email, password });
        if (signIn.error) throw new Error(signIn.error.message);
        const userId = signIn.data.user.id;
        const seconds = async (run: () => Promise<unknown>) => {
          const start = performance.now();
          await run();
          return (performance.now() - start) / 1000;
        };
        const task = (i: number) => {
          const now = new Date();
          return {
            id: crypto.randomUUID(),
            user_id: userId,
            title: `bench ${i}`,
            status: "todo",
            priority: "medium",
            tags: [],
            ai_prompts: [],
            ai_generated: false,
            version: 1,
            created_at: now,
            updated_at: now,
            synced: false,
          };
        };

        // Raw: rows inserted one request each.
        const singles = Array.from({ length: rawSingle }, (_, i) => task(i));
        const rawInsert = await seconds(async () => {
          for (const t of singles) {
            const { error } = await supabase.from("tasks").insert(s.prepareForSupabase(t));
            if (error) throw new Error(error.message);
          }
        });

        // Replay: one queued change per task, the tasks being on the backend already.
        const tasks = Array.from({ length: replayed }, (_, i) => task(rawSingle + i));
        const insertPages = async (table: string, rows: object[]) => {
          for (let i = 0; i < rows.length; i += 1000) {
            const page = rows.slice(i, i + 1000).map(s.prepareForSupabase);
            const { error } = await supabase.from(table).insert(page);
            if (error) throw new Error(error.message);
          }
        };
        const rawBulkInsert = await seconds(() => insertPages("tasks", tasks));
        await s.db.tasks.bulkPut(
          tasks.map((t: object) => ({ ...t, synced: true, remote_version: 1 })),
        );
        await s.db.syncQueue.bulkAdd(
          tasks.map((t: { id: string; title: string }) => ({
            entity_type: "task",
            entity_id: t.id,
            operation: "update",
            data: { ...t, title: `${t.title} changed`, version: 2, remote_version: 1 },
            timestamp: new Date(),
            retry_count: 0,
            user_id: userId,
          })),
        );
        const replay = await seconds(() => s.useTaskStore.getState().syncTasks());
        const left = await s.db.syncQueue.count();
        if (left !== 0) throw new Error(`${left} entries left after the replay`);

        // The rest of a fresh device's data.
        await insertPages(
          "tasks",
          Array.from({ length: pulled - replayed - rawSingle }, (_, i) =>
            task(replayed + rawSingle + i),
          ),
        );
        const now = new Date().toISOString();
        await insertPages(
          "notes",
          Array.from({ length: notes }, (_, i) => ({
            id: crypto.randomUUID(),
            user_id: userId,
            title: `note ${i}`,
            content: "x".repeat(200),
            version: 1,
            created_at: now,
            updated_at: now,
          })),
        );
        await insertPages(
          "folders",
          Array.from({ length: folders }, (_, i) => ({
            id: crypto.randomUUID(),
            user_id: userId,
            name: `folder ${i}`,
            version: 1,
            created_at: now,
            updated_at: now,
          })),
        );

        // Floor: the raw selects of every kind plus one bulk local write of the same rows.
        const selectAll = (view: string) =>
          s.selectAllRows((from: number, to: number) =>
            supabase.from(view).select("*").range(from, to),
          );
        let selected: Record<string, unknown>[] = [];
        const rawSelect = await seconds(async () => {
          selected = await selectAll("tasks_decrypted");
          await selectAll("notes_decrypted");
          await selectAll("folders");
        });
        if (selected.length !== pulled) throw new Error(`selected ${selected.length} tasks`);
        await s.db.tasks.clear();
        const localBulkWrite = await seconds(() =>
          s.db.tasks.bulkPut(selected.map(s.transformSupabaseTask)),
        );

        // The first load of a fresh device, until the task list holds every task.
        await Promise.all([s.db.tasks.clear(), s.db.notes.clear(), s.db.folders.clear()]);
        let longestTask = 0;
        const observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries())
            longestTask = Math.max(longestTask, entry.duration);
        });
        observer.observe({ type: "longtask", buffered: false });
        const firstLoad = await seconds(async () => {
          await s.useSyncStore.getState().loadFirstData();
          const shown = s.useTaskStore.getState().tasks.length;
          if (shown !== pulled) throw new Error(`first load shows ${shown} tasks`);
        });
        observer.disconnect();
        return {
          userId,
          rawInsert,
          replay,
          rawBulkInsert,
          rawSelect,
          localBulkWrite,
          firstLoad,
          longestTask,
        };
      },
      {
        email,
        password,
        rawSingle: RAW_SINGLE,
        replayed: REPLAYED,
        pulled: PULLED,
        notes: NOTES,
        folders: FOLDERS,
      },
    );

    const directInsert = directSingleInserts(service, figures.userId, RAW_SINGLE);
    const rate = (n: number, s: number) => n / s;
    const lines = [
      ["direct insert into PostgreSQL, one commit per row", rate(RAW_SINGLE, directInsert)],
      ["raw insert, one row per request", rate(RAW_SINGLE, figures.rawInsert)],
      ["raw insert, 1,000 rows per request", rate(REPLAYED, figures.rawBulkInsert)],
      ["replay of queued task changes", rate(REPLAYED, figures.replay)],
    ] as const;
    for (const [label, perSecond] of lines) {
      console.log(`${label.padEnd(50)} ${perSecond.toFixed(0).padStart(8)} rows/s`);
    }
    console.log(
      `single insert from the page / direct:     ${(figures.rawInsert / directInsert).toFixed(2)}× the time`,
    );
    console.log(
      `ratio replay / raw bulk insert:          ${(
        rate(REPLAYED, figures.replay) / rate(REPLAYED, figures.rawBulkInsert)
      ).toFixed(2)} (goal >= 0.25)`,
    );
    const floor = figures.rawSelect + figures.localBulkWrite;
    console.log(
      `first load / (raw selects + 1 bulk write): ${(figures.firstLoad / floor).toFixed(2)} (goal <= 1.5)`,
    );
    console.log(
      `longest main-thread task of the first load: ${figures.longestTask.toFixed(0)} ms (goal <= 200)`,
    );
  } finally {
    await context.close();
    await service.stop();
  }
}

/**
 * Seconds for `count` single-row task inserts sent straight to the service's PostgreSQL, one
 * commit each, with the same triggers: the floor under a single insert from the page, as every
 * commit waits for its log flush. Runs last: the rows are sealed under a stand-in key.
 */
function directSingleInserts(service: Service, userId: string, count: number): number {
  const inserts = Array.from(
    { length: count },
    (_, i) =>
      `INSERT INTO public.tasks (id, user_id, title, status, priority) ` +
      `VALUES (gen_random_uuid(), '${userId}', 'direct ${i}', 'todo', 'medium');`,
  );
  const start = performance.now();
  sql(service, ["SET orvanta.encryption_key = 'bench stand-in';", ...inserts].join("\n"));
  return (performance.now() - start) / 1000;
}
