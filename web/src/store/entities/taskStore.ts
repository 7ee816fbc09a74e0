// The task store: tasks in OrvantaDB's `tasks` table mirrored to the backend table `tasks` (read
// back through `tasks_decrypted`), with "task" sync entries in `syncQueue`. Adds and deletes go
// remote first; updates are local first with a background mirror. Completing the last open
// sub-task completes its parent (and upwards), recorded as queued updates only.
import { create } from "zustand";
import { db } from "../db";
import { getCurrentUser, getSupabase } from "../supabase";
import { isOnline } from "../platform";
import { prepareForSupabase, transformSupabaseTask } from "../mapping";
import { enqueue, replayQueue } from "../syncQueue";
import { selectTaskRows, taskRowsToPut } from "../pull";
import {
  check,
  inBackground,
  userAction,
  withRecord,
  withoutRecord,
  type EntityState,
} from "../entityStore";
import { writeLocalFirst, writeRemoteFirst, type MirrorTarget } from "../writePath";
import type { SyncOperation, Task } from "../records";
import { useFolderStore } from "./folderStore";
import { auditService, triggerEmbeddingGeneration } from "./outcalls";

export type NewTask = Pick<Task, "title" | "status" | "priority"> &
  Partial<Omit<Task, "id" | "user_id" | "version" | "created_at" | "updated_at" | "synced">>;

interface TaskState extends EntityState {
  tasks: Task[];
  fetchTasks(): Promise<void>;
  addTask(fields: NewTask, folderId?: string): Promise<string>;
  updateTask(id: string, changes: Partial<Task>): Promise<void>;
  moveTaskOptimistic(id: string, changes: Partial<Task>): void;
  deleteTask(id: string): Promise<void>;
  checkAndCompleteParentTask(parentId: string): Promise<void>;
  syncTasks(): Promise<void>;
}

/** The prepared task as the backend takes it (`moved_to_column_at` is the backend's own). */
function taskPayload(task: Task) {
  const payload = prepareForSupabase(task);
  delete payload.moved_to_column_at;
  return payload;
}

const audited = (task: Task) => ({
  title: task.title,
  status: task.status,
  priority: task.priority,
});

export async function readBackTask(id: string): Promise<Task> {
  const row = check(await getSupabase().from("tasks_decrypted").select("*").eq("id", id).single());
  return transformSupabaseTask(row as Record<string, unknown>);
}

async function pushTask(task: Task, operation: SyncOperation): Promise<Task | void> {
  const tasks = getSupabase().from("tasks");
  if (operation === "delete") {
    check(await tasks.update({ deleted_at: task.deleted_at!.toISOString() }).eq("id", task.id));
    return;
  }
  check(
    operation === "create"
      ? await tasks.insert(taskPayload(task))
      : await tasks.upsert(taskPayload(task)),
  );
  return readBackTask(task.id);
}

export const useTaskStore = create<TaskState>()((set, get) => {
  const target: MirrorTarget<Task> = {
    entityType: "task",
    table: db.tasks,
    push: pushTask,
    publish: (task) => set({ tasks: withRecord(get().tasks, task) }),
  };
  const requireTask = async (id: string) => {
    const task = await db.tasks.get(id);
    if (!task) throw new Error("Task not found");
    return task;
  };

  return {
    tasks: [],
    loading: false,
    error: null,

    async fetchTasks() {
      set({ error: null });
      try {
        const local = await db.tasks.toArray();
        set({ tasks: local, loading: local.length === 0 });
        if (!isOnline() || !(await getCurrentUser())) return set({ loading: false });
        await inBackground("Tasks", async () => {
          const rows = await selectTaskRows(false);
          await db.tasks.bulkPut(taskRowsToPut(new Map(local.map((t) => [t.id, t])), rows));
          set({ tasks: await db.tasks.toArray() });
        });
        set({ loading: false });
      } catch (error) {
        set({ error: error instanceof Error ? error.message : "Unknown error", loading: false });
      }
    },

    addTask: (fields, folderId) =>
      userAction(set, async () => {
        if (!fields.title?.trim()) throw new Error("Task title is required");
        const user = await getCurrentUser();
        if (!user) throw new Error("User not authenticated");
        const now = new Date();
        const task: Task = {
          ...fields,
          id: crypto.randomUUID(),
          user_id: user.id,
          created_at: now,
          updated_at: now,
          version: 1,
          synced: false,
        };
        const online = isOnline();
        const stored = await writeRemoteFirst(
          { ...target, publish: (t) => set({ tasks: withRecord(get().tasks, t, "first") }) },
          task,
          "create",
        );
        // A backend refusal leaves the task queued without audit entry or embedding: both would
        // describe a row the backend does not hold.
        if (stored.synced || !online) auditService.logCreate("task", stored.id, audited(stored));
        if (folderId) await useFolderStore.getState().addTaskToFolder(stored.id, folderId);
        if (stored.synced) triggerEmbeddingGeneration("task", stored.id);
        return stored.id;
      }),

    updateTask: (id, changes) =>
      userAction(set, async () => {
        const stored = await requireTask(id);
        const task: Task = {
          ...stored,
          ...changes,
          id,
          updated_at: new Date(),
          version: stored.version + 1,
          synced: false,
        };
        if (changes.status === "done" && !stored.completed_at) task.completed_at = new Date();
        const embed = Boolean(changes.title?.trim() || changes.description?.trim());
        const mirrored: MirrorTarget<Task> = {
          ...target,
          push: async (record, operation) => {
            const row = await pushTask(record, operation);
            auditService.logUpdate("task", id, audited(stored), audited(record));
            if (embed) triggerEmbeddingGeneration("task", id);
            return row;
          },
        };
        const online = isOnline();
        // The backend's read-back is the newer truth here, whatever the local version says.
        await writeLocalFirst(mirrored, task, "update", { keepNewerLocal: false });
        if (!online) auditService.logUpdate("task", id, audited(stored), audited(task));
        if (task.status === "done" && task.parent_task_id) {
          void get().checkAndCompleteParentTask(task.parent_task_id);
        }
      }),

    moveTaskOptimistic(id, changes) {
      set({ tasks: get().tasks.map((t) => (t.id === id ? { ...t, ...changes, id } : t)) });
    },

    deleteTask: (id) =>
      userAction(set, async () => {
        const stored = await requireTask(id);
        const now = new Date();
        const task = { ...stored, deleted_at: now, updated_at: now, synced: false };
        const online = isOnline();
        const result = await writeRemoteFirst(
          { ...target, publish: () => set({ tasks: withoutRecord(get().tasks, id) }) },
          task,
          "delete",
        );
        if (result.synced || !online) auditService.logDelete("task", id, audited(stored));
      }),

    async checkAndCompleteParentTask(parentId) {
      try {
        const seen = new Set<string>();
        for (let id: string | null | undefined = parentId; id && !seen.has(id);) {
          seen.add(id);
          const parent = await db.tasks.get(id);
          if (!parent || parent.status === "done") return;
          const children = await db.tasks
            .where("parent_task_id")
            .equals(id)
            .filter((child) => !child.deleted_at)
            .toArray();
          if (children.length === 0 || children.some((child) => child.status !== "done")) return;
          const now = new Date();
          const done: Task = {
            ...parent,
            status: "done",
            completed_at: parent.completed_at ?? now,
            updated_at: now,
            version: parent.version + 1,
            synced: false,
          };
          await db.tasks.put(done);
          set({ tasks: withRecord(get().tasks, done) });
          await enqueue("task", "update", { ...done });
          id = done.parent_task_id;
        }
      } catch (error) {
        console.warn("[Tasks] parent completion stopped:", error);
      }
    },

    async syncTasks() {
      await inBackground("Sync", async () => {
        if (!(await getCurrentUser())) return;
        await replayQueue("task", async (entry) => {
          const tasks = getSupabase().from("tasks");
          if (entry.operation === "delete") {
            const deletedAt = new Date().toISOString();
            check(await tasks.update({ deleted_at: deletedAt }).eq("id", entry.entity_id));
            await db.tasks.update(entry.entity_id, { synced: true });
            return;
          }
          check(await tasks.upsert(taskPayload(entry.data as unknown as Task)));
          await db.tasks.put(await readBackTask(entry.entity_id));
        });
      });
    },
  };
});
