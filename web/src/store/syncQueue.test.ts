// The two replay shapes: queue replay (order, retry count, drop with toast) and flag-based replay.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { db } from "./db";
import { enqueue, replayFlagged, replayQueue } from "./syncQueue";
import type { Folder, SyncEntry } from "./records";
import { RemoteError } from "./remote";

beforeEach(async () => {
  await Promise.all([db.syncQueue.clear(), db.folders.clear()]);
});
afterEach(() => vi.restoreAllMocks());

const refused = () => new RemoteError(403, "42501", "row-level security");

describe("replayQueue", () => {
  it("sends entries of its kind oldest first, consecutive ones of one operation together", async () => {
    await enqueue("task", "create", { id: "a", title: "first" });
    await enqueue("note", "create", { id: "n", title: "other kind" });
    await enqueue("task", "create", { id: "b", title: "second" });
    await enqueue("task", "update", { id: "a", title: "third" });
    await enqueue("task", "update", { id: "a", title: "fourth" });
    const sent: string[][] = [];
    const outcome = await replayQueue(
      "task",
      async (entries) => void sent.push(entries.map((e) => e.data.title as string)),
      { batchSize: 10 },
    );
    expect(sent).toEqual([["first", "second"], ["third"], ["fourth"]]);
    expect(outcome).toEqual({ sent: 4, failed: 0, dropped: 0 });
    expect((await db.syncQueue.toArray()).map((e) => e.entity_type)).toEqual(["note"]);
  });

  it("runs every batch's local step in queue order, all done when the replay returns", async () => {
    for (const id of ["a", "b", "c", "d", "e"]) await enqueue("task", "update", { id });
    const events: string[] = [];
    await replayQueue(
      "task",
      async (entries) => {
        const ids = entries.map((e) => e.entity_id).join("");
        events.push(`sent ${ids}`);
        return async () => {
          await new Promise((resolve) => setTimeout(resolve, 5));
          events.push(`stored ${ids}`);
        };
      },
      { batchSize: 2 },
    );
    expect(events.filter((e) => e.startsWith("stored"))).toEqual([
      "stored ab",
      "stored cd",
      "stored e",
    ]);
    expect(events.indexOf("sent cd")).toBeLessThan(events.indexOf("stored ab"));
    expect(await db.syncQueue.count()).toBe(0);
  });

  it("counts refusals and drops an entry at its fourth with the toast naming it", async () => {
    const shown = vi.spyOn(toast, "error");
    await enqueue("task", "create", { id: "t-refused", title: "Rapport" });
    await enqueue("task", "delete", { id: "t-untitled" });
    const refuse = async () => {
      throw refused();
    };
    const counts: number[][] = [];
    for (let run = 1; run <= 3; run++) {
      await replayQueue("task", refuse);
      counts.push((await db.syncQueue.toArray()).map((e: SyncEntry) => e.retry_count));
    }
    expect(counts).toEqual([
      [1, 1],
      [2, 2],
      [3, 3],
    ]);
    expect(shown).not.toHaveBeenCalled();

    const dropped: string[] = [];
    const outcome = await replayQueue("task", refuse, {
      onDrop: async (entry) => void dropped.push(entry.entity_id),
    });
    expect(outcome).toEqual({ sent: 0, failed: 2, dropped: 2 });
    expect(dropped).toEqual(["t-refused", "t-untitled"]);
    expect(await db.syncQueue.count()).toBe(0);
    expect(shown.mock.calls.map((call) => call[0])).toEqual([
      'Synchronisation échouée — Les modifications de "Rapport" n\'ont pas pu être sauvegardées.',
      'Synchronisation échouée — Les modifications de "t-untitled" n\'ont pas pu être sauvegardées.',
    ]);
  });

  it.each([
    ["no answer (network)", new RemoteError(0, "", "Failed to fetch")],
    ["a server error", new RemoteError(503, "", "unavailable")],
    ["an expired session", new RemoteError(401, "PGRST301", "JWT expired")],
    ["a rate limit", new RemoteError(429, "", "slow down")],
    ["a thrown error before any answer", new TypeError("Failed to fetch")],
  ])("leaves every entry queued and uncounted after %s", async (_case, error) => {
    await enqueue("task", "create", { id: "a" });
    await enqueue("task", "update", { id: "b" });
    const outcome = await replayQueue("task", async () => {
      throw error;
    });
    expect(outcome).toEqual({ sent: 0, failed: 0, dropped: 0 });
    expect((await db.syncQueue.toArray()).map((e) => e.retry_count)).toEqual([0, 0]);
  });

  it("sends a refused batch one entry at a time, counting only the refused entry", async () => {
    await enqueue("task", "update", { id: "a" });
    await enqueue("task", "update", { id: "b" });
    await enqueue("task", "update", { id: "c" });
    const outcome = await replayQueue(
      "task",
      async (entries) => {
        if (entries.some((e) => e.entity_id === "b")) throw refused();
      },
      { batchSize: 10 },
    );
    expect(outcome).toEqual({ sent: 2, failed: 1, dropped: 0 });
    expect(await db.syncQueue.toArray()).toMatchObject([{ entity_id: "b", retry_count: 1 }]);
  });

  it("sends only the given account's entries", async () => {
    await enqueue("task", "update", { id: "a", user_id: "alice" });
    await enqueue("task", "update", { id: "b", user_id: "bob" });
    const sent: string[] = [];
    await replayQueue("task", async ([e]) => void sent.push(e.entity_id), { userId: "bob" });
    expect(sent).toEqual(["b"]);
    expect(await db.syncQueue.toArray()).toMatchObject([{ entity_id: "a", user_id: "alice" }]);
  });
});

describe("replayFlagged", () => {
  const at = new Date("2024-01-01T00:00:00Z");
  const folder = (id: string, extra: Partial<Folder> = {}): Folder => ({
    id,
    user_id: "u",
    name: id,
    version: 1,
    created_at: at,
    updated_at: at,
    synced: false,
    ...extra,
  });

  it("pushes unsynced records, deletions apart, and leaves failures for the next run", async () => {
    await db.folders.bulkAdd([
      folder("new"),
      folder("gone", { deleted_at: at }),
      folder("done", { synced: true }),
      folder("broken"),
    ]);
    const calls: string[] = [];
    const pushed = await replayFlagged(db.folders, {
      pushDeletion: async (f) => void calls.push(`delete ${f.id}`),
      pushRecord: async (f) => {
        if (f.id === "broken") throw new Error("refused");
        calls.push(`upsert ${f.id}`);
      },
    });
    expect(pushed).toBe(2);
    expect(calls.sort()).toEqual(["delete gone", "upsert new"]);
    const flags = Object.fromEntries((await db.folders.toArray()).map((f) => [f.id, f.synced]));
    expect(flags).toEqual({ new: true, gone: true, done: true, broken: false });
  });

  it("does not mark a record synced when it changed while its push was on the way", async () => {
    await db.folders.add(folder("edited"));
    await replayFlagged(db.folders, {
      pushDeletion: async () => undefined,
      pushRecord: async (f) => {
        await db.folders.update(f.id, { name: "renamed", version: 2, updated_at: new Date() });
      },
    });
    expect(await db.folders.get("edited")).toMatchObject({ name: "renamed", synced: false });
  });
});
