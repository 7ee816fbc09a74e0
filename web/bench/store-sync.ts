// Benchmark of the store layer's synchronisation in Chromium against a local service: replay of
// 1,000 queued task changes and a pull of 10,000 tasks into OrvantaDB, each reported per second and
// as a ratio to the raw backend rate of the same rows measured in the same page and run.
import { startService } from "../../tests/support/service";
import { createConfirmedUser } from "../../tests/support/clients";
import { buildHarness, newProfile, openHarness } from "../e2e/store/harness";

const REPLAYED = 1_000;
const PULLED = 10_000;

export async function main(): Promise<void> {
  const service = await startService({ webRoot: await buildHarness() });
  const email = `bench-${Date.now()}@example.test`;
  const password = "bench password 1234";
  await createConfirmedUser(service.url, service.serviceRoleKey, email, password);
  const { context, page } = await openHarness(await newProfile(), service.url + "/");
  try {
    const figures = await page.evaluate(
      async ({ email, password, replayed, pulled }) => {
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

        // Raw: the same rows inserted one request each, as the replay sends them.
        const tasks = Array.from({ length: replayed }, (_, i) => task(i));
        const rawInsert = await seconds(async () => {
          for (const t of tasks) {
            const { error } = await supabase.from("tasks").insert(s.prepareForSupabase(t));
            if (error) throw new Error(error.message);
          }
        });

        // Replay: one queued change per task (upsert + read-back + local put + queue delete).
        await s.db.tasks.bulkPut(tasks);
        await s.db.syncQueue.bulkAdd(
          tasks.map((t: { id: string; title: string }) => ({
            entity_type: "task",
            entity_id: t.id,
            operation: "update",
            data: { ...t, title: `${t.title} changed`, version: 2 },
            timestamp: new Date(),
            retry_count: 0,
          })),
        );
        const replay = await seconds(() => s.useTaskStore.getState().syncTasks());
        const left = await s.db.syncQueue.count();
        if (left !== 0) throw new Error(`${left} entries left after the replay`);

        // Raw: the pulled rows inserted in pages of 1,000.
        const many = Array.from({ length: pulled - replayed }, (_, i) => task(replayed + i));
        const rawBulkInsert = await seconds(async () => {
          for (let i = 0; i < many.length; i += 1000) {
            const rows = many.slice(i, i + 1000).map(s.prepareForSupabase);
            const { error } = await supabase.from("tasks").insert(rows);
            if (error) throw new Error(error.message);
          }
        });
        let selected: Record<string, unknown>[] = [];
        const rawSelect = await seconds(async () => {
          selected = await s.selectAllRows((from: number, to: number) =>
            supabase.from("tasks_decrypted").select("*").range(from, to),
          );
          if (selected.length !== pulled) throw new Error(`selected ${selected.length} rows`);
        });
        // Raw local write: the same rows stored in one bulk write.
        await s.db.tasks.clear();
        const localBulkWrite = await seconds(() =>
          s.db.tasks.bulkPut(selected.map(s.transformSupabaseTask)),
        );
        const orderedSelect = await seconds(() => s.selectTaskRows(true));
        await s.db.tasks.clear();
        const pull = await seconds(() => s.pullTasks());
        const local = await s.db.tasks.count();
        if (local !== pulled) throw new Error(`pulled ${local} tasks`);
        // The usual case: the next synchronisation pulls the same rows again.
        const repeatPull = await seconds(() => s.pullTasks());
        return {
          rawInsert,
          replay,
          rawBulkInsert,
          rawSelect,
          localBulkWrite,
          orderedSelect,
          pull,
          repeatPull,
        };
      },
      { email, password, replayed: REPLAYED, pulled: PULLED },
    );

    const rate = (n: number, s: number) => n / s;
    const lines = [
      ["raw insert, one row per request", rate(REPLAYED, figures.rawInsert)],
      ["replay of queued task changes", rate(REPLAYED, figures.replay)],
      ["raw insert, 1,000 rows per request", rate(PULLED - REPLAYED, figures.rawBulkInsert)],
      ["raw select of tasks_decrypted", rate(PULLED, figures.rawSelect)],
      ["raw bulk write into OrvantaDB", rate(PULLED, figures.localBulkWrite)],
      ["the pull's select alone (ordered, paged)", rate(PULLED, figures.orderedSelect)],
      ["pull of tasks into OrvantaDB", rate(PULLED, figures.pull)],
      ["repeated pull, nothing changed", rate(PULLED, figures.repeatPull)],
    ] as const;
    for (const [label, perSecond] of lines) {
      console.log(`${label.padEnd(40)} ${perSecond.toFixed(0).padStart(8)} rows/s`);
    }
    console.log(
      `ratio replay / raw single insert:        ${(figures.rawInsert / figures.replay).toFixed(2)}`,
    );
    console.log(
      `ratio pull / raw bulk insert:            ${(
        rate(PULLED, figures.pull) / rate(PULLED - REPLAYED, figures.rawBulkInsert)
      ).toFixed(2)}`,
    );
    console.log(
      `ratio pull / raw select:                 ${(figures.rawSelect / figures.pull).toFixed(2)}`,
    );
    const floor = 2 * figures.rawSelect + figures.localBulkWrite;
    console.log(
      `pull time / (2 raw selects + 1 bulk write): ${(figures.pull / floor).toFixed(2)} (goal < 1)`,
    );
  } finally {
    await context.close();
    await service.stop();
  }
}
