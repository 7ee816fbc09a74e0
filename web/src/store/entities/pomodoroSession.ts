// Pomodoro work sessions: local table `pomodoro_sessions`, backend table of the same name (nothing
// sealed), sync entries "pomodoro_session". A session is written once and never changed: stored
// locally, then sent, and flagged synced when the backend took it; a failure queues a "create".
import { db } from "../db";
import { prepareForSupabase } from "../mapping";
import type { PomodoroSession } from "../tables";
import { takesRowUnlessPending, type EntityKind, type Row } from "./kind";

export const POMODORO_SESSION_ENTITY_TYPE = "pomodoro_session";

export function pomodoroSessionFromRow(row: Row): PomodoroSession {
  return {
    id: row.id as string,
    user_id: row.user_id as string,
    task_id: (row.task_id as string | null) ?? null,
    session_type: "work",
    duration_minutes: Number(row.duration_minutes ?? 0),
    completed_at: new Date(row.completed_at as string),
    was_interrupted: row.was_interrupted === true,
    created_at: new Date(row.created_at as string),
    synced: true,
  };
}

export const pomodoroSessionKind: EntityKind<PomodoroSession> = {
  entityType: POMODORO_SESSION_ENTITY_TYPE,
  table: db.pomodoro_sessions,
  remoteTable: "pomodoro_sessions",
  readView: "pomodoro_sessions",
  returning: "id,user_id,created_at",
  pullOrder: { column: "completed_at", ascending: true },
  writeVariant: "localThenFlag",
  fromRow: pomodoroSessionFromRow,
  toRow: (session) => prepareForSupabase(session),
  takesRow: takesRowUnlessPending,
  replay: { queue: true },
  label: (session) => `Pomodoro ${String(session.completed_at ?? session.id)}`,
};
