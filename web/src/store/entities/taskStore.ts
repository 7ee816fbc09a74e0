// The task store: tasks in OrvantaDB's `tasks` table mirrored to the backend table `tasks` (read
// back through `tasks_decrypted`), with "task" sync entries in `syncQueue`. Adds and deletes go
// remote first; updates are local first with a background mirror. Completing the last open
// sub-task completes its parent (and upwards), recorded as queued updates only.
import { create } from "zustand";
import { db } from "../db";
import { getCurrentUser } from "../supabase";
import { isOnline } from "../platform";
import { enqueue } from "../syncQueue";
import { pullKind } from "../pull";
import { replayKind } from "../replay";
import { pushMany, pushOne, type Outgoing } from "../push";
import { accountId, onAccountChange, recordsOf } from "../account";
import { withUnsyncedBase } from "../conflict";
import {
  inBackground,
  userAction,
  withRecord,
  withRecords,
  withoutRecord,
  type EntityState,
} from "../entityStore";
import { writeManyLocalFirst, writeRemoteFirst, type BatchMirrorTarget } from "../writePath";
import type { Task } from "../records";
import { useFolderStore } from "./folderStore";
import { taskKind } from "./task";

export type NewTask = Pick<Task, "title" | "status" | "priority"> &
  Partial<Omit<Task, "id" | "user_id" | "version" | "created_at" | "updated_at" | "synced">>;

export interface TaskWrite {
  id: string;
  changes: Partial<Task>;
}

interface TaskState extends EntityState {
  tasks: Task[];
  /** Shows the local tasks, then (online, unless `pull` is false) pulls and shows them again. */
  fetchTasks(options?: { pull?: boolean }): Promise<void>;
  addTask(fields: NewTask, folderId?: string): Promise<string>;
  updateTask(id: string, changes: Partial<Task>): Promise<void>;
  /** Several updates as one local write, one list change and one request (a column renumbered). */
  updateTasks(writes: readonly TaskWrite[]): Promise<void>;
  moveTaskOptimistic(id: string, changes: Partial<Task>): void;
  /** Shows changes at once without writing them (a card dragged over a column, then dropped). */
  moveTasksOptimistic(moves: readonly TaskWrite[]): void;
  deleteTask(id: string): Promise<void>;
  checkAndCompleteParentTask(parentId: string): Promise<void>;
  syncTasks(): Promise<void>;
}

export const useTaskStore = create<TaskState>()((set, get) => {
  const outgoing = (record: Task, operation: string): Outgoing<Task> => ({
    record,
    baseVersion: operation === "update" ? record.remote_version : undefined,
  });
  const target: BatchMirrorTarget<Task> = {
    entityType: taskKind.entityType,
    table: db.tasks,
    push: (record, operation) => pushOne(taskKind, operation, outgoing(record, operation)),
    pushMany: (records, operation) =>
      pushMany(
        taskKind,
        operation,
        records.map((record) => outgoing(record, operation)),
      ),
    publish: (task) => set({ tasks: withRecord(get().tasks, task) }),
    publishMany: (tasks) => set({ tasks: withRecords(get().tasks, tasks) }),
  };
  const requireTask = async (id: string) => {
    const task = await db.tasks.get(id);
    if (!task) throw new Error("Task not found");
    return task;
  };

  onAccountChange(() => set({ tasks: [], loading: false, error: null }));

  return {
    tasks: [],
    loading: false,
    error: null,

    async fetchTasks({ pull = true } = {}) {
      set({ error: null });
      try {
        const user = await getCurrentUser();
        if (!user) return set({ tasks: [], loading: false });
        const mine = () => recordsOf(db.tasks, user.id);
        const local = await mine();
        set({ tasks: local, loading: local.length === 0 });
        if (!pull || !isOnline()) return set({ loading: false });
        await inBackground("Tasks", async () => {
          await pullKind(taskKind, user.id, false);
          // The account may have changed while the rows were on their way.
          if (accountId() === undefined || accountId() === user.id) set({ tasks: await mine() });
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
        const stored = await writeRemoteFirst(
          { ...target, publish: (t) => set({ tasks: withRecord(get().tasks, t, "first") }) },
          task,
          "create",
        );
        if (folderId) await useFolderStore.getState().addTaskToFolder(stored.id, folderId);
        return stored.id;
      }),

    updateTask: (id, changes) => get().updateTasks([{ id, changes }]),

    updateTasks: (writes) =>
      userAction(set, async () => {
        const stored = await db.tasks.bulkGet(writes.map(({ id }) => id));
        const now = new Date();
        const tasks = writes.map(({ id, changes }, i) => {
          const before = stored[i];
          if (!before) throw new Error("Task not found");
          const edited: Task = {
            ...before,
            ...changes,
            id,
            updated_at: now,
            version: before.version + 1,
            synced: false,
          };
          if (changes.status === "done" && !before.completed_at) edited.completed_at = now;
          return withUnsyncedBase(before, edited);
        });
        // The backend's read-back is the newer truth here, whatever the local version says.
        await writeManyLocalFirst(target, tasks, "update", { keepNewerLocal: false });
        for (const task of tasks) {
          if (task.status === "done" && task.parent_task_id) {
            void get().checkAndCompleteParentTask(task.parent_task_id);
          }
        }
      }),

    moveTaskOptimistic: (id, changes) => get().moveTasksOptimistic([{ id, changes }]),

    moveTasksOptimistic(moves) {
      const changesOf = new Map(moves.map(({ id, changes }) => [id, changes]));
      set({
        tasks: get().tasks.map((t) => {
          const changes = changesOf.get(t.id);
          return changes ? { ...t, ...changes, id: t.id } : t;
        }),
      });
    },

    deleteTask: (id) =>
      userAction(set, async () => {
        const stored = await requireTask(id);
        const now = new Date();
        const task = { ...stored, deleted_at: now, updated_at: now, synced: false };
        await writeRemoteFirst(
          { ...target, publish: () => set({ tasks: withoutRecord(get().tasks, id) }) },
          task,
          "delete",
        );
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
          const done: Task = withUnsyncedBase(parent, {
            ...parent,
            status: "done",
            completed_at: parent.completed_at ?? now,
            updated_at: now,
            version: parent.version + 1,
            synced: false,
          });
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
        const user = await getCurrentUser();
        if (user) await replayKind(taskKind, user.id);
      });
    },
  };
});
