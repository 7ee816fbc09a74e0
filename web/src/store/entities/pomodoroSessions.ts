// Recording and reading pomodoro work sessions for the signed-in account. Recording never fails
// the caller: the timer goes on whatever happens to the record.
import { startOfDay } from "date-fns";
import { db } from "../db";
import { getCurrentUser } from "../supabase";
import { pushOne } from "../push";
import { writeLocalThenFlag, type MirrorTarget } from "../writePath";
import type { PomodoroSession } from "../tables";
import { POMODORO_SESSION_ENTITY_TYPE, pomodoroSessionKind } from "./pomodoroSession";

export type { PomodoroSession };

export interface WorkSessionInput {
  taskId: string | null;
  durationMinutes: number;
  interrupted: boolean;
}

export interface TodayStats {
  totalSessions: number;
  totalMinutes: number;
}

const target: MirrorTarget<PomodoroSession> = {
  entityType: POMODORO_SESSION_ENTITY_TYPE,
  table: db.pomodoro_sessions,
  push: (record, operation) => pushOne(pomodoroSessionKind, operation, { record }),
  publish: () => undefined,
};

/** Stores a work session of the signed-in user (none signed in: nothing) and sends it. */
export async function recordWorkSession(input: WorkSessionInput): Promise<void> {
  try {
    const user = await getCurrentUser();
    if (!user) return;
    const now = new Date();
    const session: PomodoroSession = {
      id: crypto.randomUUID(),
      user_id: user.id,
      task_id: input.taskId,
      session_type: "work",
      duration_minutes: input.durationMinutes,
      completed_at: now,
      was_interrupted: input.interrupted,
      created_at: now,
      synced: false,
    };
    await writeLocalThenFlag(target, session, "create");
  } catch (error) {
    console.warn("[Pomodoro] session not recorded:", error);
  }
}

async function accountSessions(): Promise<PomodoroSession[]> {
  const user = await getCurrentUser();
  if (!user) return [];
  return db.pomodoro_sessions.where("user_id").equals(user.id).toArray();
}

/** The account's sessions, newest end first, at most `limit`. */
export async function listPomodoroSessions(limit = 50): Promise<PomodoroSession[]> {
  const sessions = await accountSessions();
  sessions.sort((a, b) => b.completed_at.getTime() - a.completed_at.getTime());
  return sessions.slice(0, limit);
}

export async function pomodoroSessionsForTask(taskId: string): Promise<PomodoroSession[]> {
  return (await accountSessions()).filter((session) => session.task_id === taskId);
}

/** Work sessions completed since today 00:00 and their minutes. */
export async function pomodoroTodayStats(now = new Date()): Promise<TodayStats> {
  const since = startOfDay(now).getTime();
  const today = (await accountSessions()).filter(
    (s) => s.session_type === "work" && s.completed_at.getTime() > since,
  );
  return {
    totalSessions: today.length,
    totalMinutes: today.reduce((sum, s) => sum + s.duration_minutes, 0),
  };
}
