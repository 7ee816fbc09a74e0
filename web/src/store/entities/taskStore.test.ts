// The task store against the in-memory local database, offline (so no backend is involved): title
// check, parent completion up several levels, `completed_at` kept, and the queued offline update.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Task } from "../records";

const outcalls = vi.hoisted(() => ({ audit: [] as string[], embed: [] as string[] }));
vi.mock("../supabase", () => ({
  getCurrentUser: vi.fn(async () => ({ id: "user-1" })),
  getSupabase: () => {
    throw new Error("offline tests never reach the backend");
  },
}));
vi.mock("./outcalls", () => ({
  auditService: {
    logCreate: (_: string, id: string) => void outcalls.audit.push(`create ${id}`),
    logUpdate: (_: string, id: string) => void outcalls.audit.push(`update ${id}`),
    logDelete: (_: string, id: string) => void outcalls.audit.push(`delete ${id}`),
  },
  triggerEmbeddingGeneration: (_: string, id: string) => void outcalls.embed.push(id),
}));

const { db } = await import("../db");
const { useTaskStore } = await import("./taskStore");
const store = () => useTaskStore.getState();

const at = new Date("2024-03-01T10:00:00Z");
function task(id: string, extra: Partial<Task> = {}): Task {
  return {
    id,
    user_id: "user-1",
    title: id,
    status: "todo",
    priority: "medium",
    version: 1,
    created_at: at,
    updated_at: at,
    synced: true,
    ...extra,
  };
}

async function seed(...tasks: Task[]) {
  await db.tasks.bulkPut(tasks);
  await store().fetchTasks();
}

beforeEach(async () => {
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
  outcalls.audit.length = 0;
  outcalls.embed.length = 0;
  await Promise.all([db.tasks.clear(), db.syncQueue.clear(), db.task_folders.clear()]);
  useTaskStore.setState({ tasks: [], loading: false, error: null });
});

describe("addTask", () => {
  it("refuses a blank title before writing anything", async () => {
    await expect(
      store().addTask({ title: "   ", status: "todo", priority: "low" }),
    ).rejects.toThrow("Task title is required");
    expect(await db.tasks.count()).toBe(0);
    expect(await db.syncQueue.count()).toBe(0);
    expect(store().error).toBe("Task title is required");
  });

  it("offline: stores the task unsynced, first in the list, with one create entry and no audit yet", async () => {
    await seed(task("older"));
    const id = await store().addTask({ title: "Nouvelle", status: "todo", priority: "high" });
    expect(store().tasks.map((t) => t.id)).toEqual([id, "older"]);
    expect(await db.tasks.get(id)).toMatchObject({ synced: false, version: 1, user_id: "user-1" });
    const entries = await db.syncQueue.toArray();
    expect(entries).toMatchObject([{ entity_id: id, operation: "create", retry_count: 0 }]);
    // Audit entry and embedding follow the backend's acceptance of the push, not the local write.
    expect(outcalls.audit).toEqual([]);
    expect(outcalls.embed).toEqual([]);
  });
});

describe("updateTask", () => {
  it("offline: raises the version once and queues one update holding the whole task", async () => {
    await seed(task("t", { description: "keep me", tags: ["a"] }));
    await store().updateTask("t", { title: "Renamed" });
    const stored = await db.tasks.get("t");
    expect(stored).toMatchObject({ title: "Renamed", version: 2, synced: false });
    const entries = await db.syncQueue.toArray();
    expect(entries).toHaveLength(1);
    expect(entries[0]).toMatchObject({ operation: "update", entity_type: "task" });
    expect(entries[0].data).toEqual(stored);
    expect(store().tasks[0]).toEqual(stored);
  });

  it("sets completed_at when done, and keeps an existing one", async () => {
    const earlier = new Date("2023-12-24T08:00:00Z");
    await seed(task("fresh"), task("old", { completed_at: earlier }));
    await store().updateTask("fresh", { status: "done" });
    await store().updateTask("old", { status: "done" });
    expect((await db.tasks.get("fresh"))!.completed_at).toBeInstanceOf(Date);
    expect((await db.tasks.get("old"))!.completed_at).toEqual(earlier);
    await store().updateTask("fresh", { status: "todo" });
    expect((await db.tasks.get("fresh"))!.completed_at).toBeInstanceOf(Date);
  });

  it("offline: several updates land as one change of the list, one entry each", async () => {
    await seed(task("a", { board_position: 0 }), task("b", { board_position: 1 }), task("c"));
    let changes = 0;
    const unsubscribe = useTaskStore.subscribe(() => changes++);
    await store().updateTasks([
      { id: "a", changes: { board_position: 1 } },
      { id: "b", changes: { board_position: 0 } },
    ]);
    unsubscribe();
    expect(changes).toBe(1);
    expect(store().tasks.map((t) => [t.id, t.board_position, t.version])).toEqual([
      ["a", 1, 2],
      ["b", 0, 2],
      ["c", undefined, 1],
    ]);
    expect((await db.syncQueue.toArray()).map((e) => e.entity_id)).toEqual(["a", "b"]);
  });

  it("fails with Task not found for an unknown id", async () => {
    await expect(store().updateTask("nope", { title: "x" })).rejects.toThrow("Task not found");
  });
});

describe("checkAndCompleteParentTask", () => {
  it("completes parent and grandparent, one update entry per completed ancestor", async () => {
    await seed(
      task("grand"),
      task("parent", { parent_task_id: "grand" }),
      task("done-sibling", { parent_task_id: "parent", status: "done" }),
      task("child", { parent_task_id: "parent" }),
    );
    await store().updateTask("child", { status: "done" });
    await vi.waitFor(async () => expect((await db.tasks.get("grand"))!.status).toBe("done"));
    for (const id of ["parent", "grand"]) {
      expect(await db.tasks.get(id)).toMatchObject({ status: "done", version: 2, synced: false });
      expect((await db.tasks.get(id))!.completed_at).toBeInstanceOf(Date);
    }
    const updates = (await db.syncQueue.toArray()).map((e) => `${e.operation} ${e.entity_id}`);
    expect(updates).toEqual(["update child", "update parent", "update grand"]);
    expect(store().tasks.find((t) => t.id === "grand")!.status).toBe("done");
    expect(outcalls.audit).toEqual([]);
  });

  it("stops at a parent with an open child, and ignores deleted children", async () => {
    await seed(
      task("open-parent"),
      task("a", { parent_task_id: "open-parent", status: "done" }),
      task("b", { parent_task_id: "open-parent" }),
      task("orphaned"),
      task("gone", { parent_task_id: "orphaned", status: "done", deleted_at: at }),
    );
    await store().checkAndCompleteParentTask("open-parent");
    await store().checkAndCompleteParentTask("orphaned");
    expect((await db.tasks.get("open-parent"))!.status).toBe("todo");
    expect((await db.tasks.get("orphaned"))!.status).toBe("todo");
    expect(await db.syncQueue.count()).toBe(0);
  });
});

describe("deleteTask", () => {
  it("offline: soft-deletes, leaves the list, queues a delete", async () => {
    await seed(task("t"), task("sub", { parent_task_id: "t" }));
    await store().deleteTask("t");
    expect((await db.tasks.get("t"))!.deleted_at).toBeInstanceOf(Date);
    expect(store().tasks.map((t) => t.id)).toEqual(["sub"]);
    expect((await db.tasks.get("sub"))!.parent_task_id).toBe("t");
    expect((await db.syncQueue.toArray()).map((e) => e.operation)).toEqual(["delete"]);
  });
});
