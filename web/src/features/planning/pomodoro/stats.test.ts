import { describe, expect, it } from "vitest";
import type { PomodoroSession } from "../../../store";
import { summarise } from "./stats";

const session = (completed: string, minutes: number, interrupted = false): PomodoroSession => ({
  id: completed,
  user_id: "u",
  session_type: "work",
  duration_minutes: minutes,
  completed_at: new Date(completed),
  created_at: new Date(completed),
  was_interrupted: interrupted,
  synced: true,
});

describe("pomodoro statistics", () => {
  // A Wednesday: the week runs from Monday 2 March to Sunday 8 March.
  const now = new Date("2026-03-04T18:00:00");

  it("counts the week from Monday, the last seven days and the completion rate", () => {
    const summary = summarise(
      [
        session("2026-03-04T09:00:00", 25),
        session("2026-03-02T00:30:00", 25),
        session("2026-03-01T23:30:00", 10, true), // Sunday: last week, still within 7 days
        session("2026-02-20T10:00:00", 60),
      ],
      now,
    );
    expect(summary).toMatchObject({
      work: 4,
      completed: 3,
      minutes: 120,
      hours: 2,
      completionRate: 75,
      weekSessions: 2,
      weekMinutes: 50,
    });
    expect(summary.lastSevenDays.map((d) => [d.day, d.sessions, d.minutes])).toEqual([
      ["jeu.", 0, 0],
      ["ven.", 0, 0],
      ["sam.", 0, 0],
      ["dim.", 1, 10],
      ["lun.", 1, 25],
      ["mar.", 0, 0],
      ["mer.", 1, 25],
    ]);
  });

  it("gives zeros and a 0 % rate without sessions", () => {
    expect(summarise([], now)).toMatchObject({
      work: 0,
      completionRate: 0,
      hours: 0,
      weekSessions: 0,
    });
  });
});
