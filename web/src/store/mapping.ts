// Record mapping at the backend boundary: local records hold Date values and the local-only
// `synced` flag; backend rows hold ISO-8601 text. Plain functions on one record, top level only
// (nested values such as a note's block document go through untouched).
import type { Note, Task } from "./records";

type Row = Record<string, unknown>;

const LOCAL_FIELDS = ["synced", "remote_version", "unsynced_base"] as const;
type LocalField = (typeof LOCAL_FIELDS)[number];

/** The record without its local-only fields. */
export function removeLocalFields<T extends object>(record: T): Omit<T, LocalField> {
  const copy = { ...record } as Record<string, unknown>;
  for (const field of LOCAL_FIELDS) delete copy[field];
  return copy as Omit<T, LocalField>;
}

/**
 * A copy where top-level dates become ISO text and fields present without a value become null, so
 * clearing an optional field clears it on the backend too; fields that are missing stay missing.
 */
export function serializeDates(record: object): Row {
  const out: Row = {};
  for (const [key, value] of Object.entries(record)) {
    if (value instanceof Date) out[key] = value.toISOString();
    else if (value === undefined || value === null) out[key] = null;
    else out[key] = value;
  }
  return out;
}

/** What every insert, upsert and whole-record update sends. */
export function prepareForSupabase(record: object): Row {
  return serializeDates(removeLocalFields(record));
}

function toDate(value: unknown): Date | undefined {
  if (value === null || value === undefined || value === "") return undefined;
  return value instanceof Date ? value : new Date(value as string | number);
}

/** Converts the named fields to dates, dropping those without a value. */
export function withDates(row: Row, required: string[], optional: string[]): Row {
  const out: Row = { ...row, synced: true };
  if (typeof row.version === "number") out.remote_version = row.version;
  for (const key of required) out[key] = toDate(row[key]);
  for (const key of optional) {
    const date = toDate(row[key]);
    if (date) out[key] = date;
    else delete out[key];
  }
  return out;
}

const TASK_OPTIONAL_DATES = [
  "start_time",
  "end_time",
  "deleted_at",
  "due_date",
  "completed_at",
  "recurrence_end_date",
  "moved_to_column_at",
];

/** A row of tasks_decrypted as a local task (synced). */
export function transformSupabaseTask(row: Row): Task {
  const task = withDates(row, ["created_at", "updated_at"], TASK_OPTIONAL_DATES);
  task.recurrence_exceptions = Array.isArray(row.recurrence_exceptions)
    ? row.recurrence_exceptions
    : [];
  return task as unknown as Task;
}

/** A row of notes_decrypted as a local note (synced); its block document is left as received. */
export function transformSupabaseNote(row: Row): Note {
  return withDates(row, ["created_at", "updated_at"], ["deleted_at"]) as unknown as Note;
}
