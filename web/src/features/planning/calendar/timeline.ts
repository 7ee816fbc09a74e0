// The per-project timeline's arithmetic: the days each zoom shows, the groups (one per folder,
// plus "Sans projet") and each task bar's offset and width in pixels.
import { addDays, differenceInCalendarDays, endOfMonth, startOfDay, startOfMonth } from "date-fns";
import type { Task } from "../../../store";

export type Zoom = "Jour" | "Semaine" | "Mois";

export const ZOOMS: Record<Zoom, { days: number; width: number }> = {
  Jour: { days: 8, width: 120 },
  Semaine: { days: 15, width: 80 },
  Mois: { days: 0, width: 50 },
};

export function timelineRange(zoom: Zoom, date: Date): { start: Date; end: Date } {
  if (zoom === "Mois") return { start: startOfMonth(date), end: endOfMonth(date) };
  const start = startOfDay(date);
  return { start, end: addDays(start, ZOOMS[zoom].days - 1) };
}

/** The bar of a task in the range, or none when it lies wholly outside. */
export function taskBar(
  task: Task,
  range: { start: Date; end: Date },
  dayWidth: number,
): { left: number; width: number } | undefined {
  const start = task.start_time ?? task.created_at;
  const end = task.end_time ?? task.due_date ?? addDays(start, 1);
  if (end < range.start || start > range.end) return undefined;
  const from = start < range.start ? range.start : start;
  const to = end > range.end ? range.end : end;
  const left = differenceInCalendarDays(from, range.start) * dayWidth;
  const width = Math.max(1, differenceInCalendarDays(to, from) + 1) * dayWidth;
  return { left, width };
}

/** Open tasks by the folder they are filed in first ("" for none or a folder not loaded). */
export function groupTasks(
  tasks: readonly Task[],
  folderOf: (taskId: string) => string[],
  folderIds: ReadonlySet<string>,
): Map<string, Task[]> {
  const groups = new Map<string, Task[]>();
  for (const task of tasks) {
    if (task.deleted_at || task.status === "done") continue;
    const first = folderOf(task.id)[0];
    const key = first && folderIds.has(first) ? first : "";
    groups.set(key, [...(groups.get(key) ?? []), task]);
  }
  return groups;
}
