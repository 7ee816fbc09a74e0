// The statistics screen's figures, computed from the loaded sessions.
import { endOfWeek, format, isSameDay, isWithinInterval, startOfWeek, subDays } from "date-fns";
import { fr } from "date-fns/locale";
import type { PomodoroSession } from "../../../store";

export interface DayActivity {
  day: string;
  sessions: number;
  minutes: number;
}

export interface PomodoroSummary {
  work: number;
  completed: number;
  minutes: number;
  hours: number;
  /** Whole percentage of work sessions not interrupted (0 without sessions). */
  completionRate: number;
  weekSessions: number;
  weekMinutes: number;
  /** Today and the six days before, oldest first. */
  lastSevenDays: DayActivity[];
}

const sumMinutes = (sessions: PomodoroSession[]) =>
  sessions.reduce((sum, s) => sum + s.duration_minutes, 0);

export function summarise(sessions: readonly PomodoroSession[], now = new Date()): PomodoroSummary {
  const work = sessions.filter((s) => s.session_type === "work");
  const completed = work.filter((s) => !s.was_interrupted).length;
  const minutes = sumMinutes(work);
  const week = {
    start: startOfWeek(now, { weekStartsOn: 1 }),
    end: endOfWeek(now, { weekStartsOn: 1 }),
  };
  const thisWeek = work.filter((s) => isWithinInterval(s.completed_at, week));
  const lastSevenDays = Array.from({ length: 7 }, (_, i) => {
    const date = subDays(now, 6 - i);
    const ofDay = work.filter((s) => isSameDay(s.completed_at, date));
    return {
      day: format(date, "EEE", { locale: fr }),
      sessions: ofDay.length,
      minutes: sumMinutes(ofDay),
    };
  });
  return {
    work: work.length,
    completed,
    minutes,
    hours: Math.round(minutes / 60),
    completionRate: work.length === 0 ? 0 : Math.round((completed / work.length) * 100),
    weekSessions: thisWeek.length,
    weekMinutes: sumMinutes(thisWeek),
    lastSevenDays,
  };
}
