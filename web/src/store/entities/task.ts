// Tasks: local table `tasks`, backend table `tasks` read back through `tasks_decrypted` (title and
// description are sealed at rest), sync entries "task". Adds and deletes go remote first, updates
// local first; the queue replay and the flag replay both send them.
import { db } from "../db";
import { prepareForSupabase, transformSupabaseTask } from "../mapping";
import type { Task } from "../records";
import { takesRowUnlessPending, type EntityKind, type Row } from "./kind";
import { auditService, triggerEmbeddingGeneration } from "./outcalls";

const audited = (task: Row) => ({
  title: task.title,
  status: task.status,
  priority: task.priority,
});

/** What the record looked like before its unsent change (as far as that change touched it). */
const before = (task: Task): Row => ({
  ...(task as unknown as Row),
  ...(task.unsynced_base ?? {}),
});

export const taskKind: EntityKind<Task> = {
  entityType: "task",
  table: db.tasks,
  remoteTable: "tasks",
  readView: "tasks_decrypted",
  returning: "id,user_id,version,created_at,updated_at,deleted_at,moved_to_column_at",
  pullOrder: { column: "created_at", ascending: false },
  writeVariant: "remoteFirst",
  fromRow: transformSupabaseTask,
  toRow(task) {
    const row = prepareForSupabase(task);
    delete row.moved_to_column_at; // the backend's own
    return row;
  },
  takesRow: takesRowUnlessPending,
  replay: { queue: true },
  history: {
    resourceType: "task",
    snapshot: (t) => ({
      title: t.title,
      description: t.description,
      status: t.status,
      priority: t.priority,
      due_date: t.due_date,
      tags: t.tags,
    }),
  },
  label: (task) => (typeof task.title === "string" && task.title ? task.title : String(task.id)),
  afterPush(tasks, operation) {
    auditService.logMany(
      tasks.map((task) => ({
        action: operation,
        entity_type: "task",
        entity_id: task.id,
        old_values: operation === "create" ? undefined : audited(before(task)),
        new_values: operation === "delete" ? undefined : audited(task as unknown as Row),
      })),
    );
    for (const task of tasks) {
      const base = task.unsynced_base ?? {};
      const textChanged = "title" in base || "description" in base;
      if (operation === "create" || (operation === "update" && textChanged)) {
        triggerEmbeddingGeneration("task", task.id);
      }
    }
  },
};
