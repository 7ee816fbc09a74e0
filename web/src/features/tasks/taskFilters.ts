// The task list's filters and sort as one pure function over the store's tasks, so the screen,
// its tests and the benchmark run the same code. Filters apply in a fixed order; the sort is
// stable, so ties keep the store's order.
import { endOfDay, startOfDay } from "date-fns";
import type { Task, TaskPriority, TaskStatus } from "../../store";
import { PRIORITY_WEIGHT, STATUS_WEIGHT } from "./labels";

export type StatusFilter = "not-done" | "all" | TaskStatus;
export type PriorityFilter = "all" | TaskPriority;
export type SortKey = "date" | "priority" | "status";

export interface TaskFilters {
  search: string;
  status: StatusFilter;
  priority: PriorityFilter;
  sort: SortKey;
  from?: Date;
  to?: Date;
  /** Ids of the tasks filed in the selected folder; absent when no folder is selected. */
  inFolder?: ReadonlySet<string>;
}

export const DEFAULT_FILTERS: TaskFilters = {
  search: "",
  status: "not-done",
  priority: "all",
  sort: "date",
};

export function hasActiveFilter(filters: TaskFilters): boolean {
  return (
    filters.search.trim() !== "" ||
    filters.status !== "all" ||
    filters.priority !== "all" ||
    Boolean(filters.from || filters.to)
  );
}

const SORTS: Record<SortKey, (a: Task, b: Task) => number> = {
  date: (a, b) => b.updated_at.getTime() - a.updated_at.getTime(),
  priority: (a, b) => PRIORITY_WEIGHT[b.priority] - PRIORITY_WEIGHT[a.priority],
  status: (a, b) => STATUS_WEIGHT[a.status] - STATUS_WEIGHT[b.status],
};

export function filterTasks(tasks: readonly Task[], filters: TaskFilters): Task[] {
  const from = filters.from ? startOfDay(filters.from).getTime() : -Infinity;
  const to = filters.to ? endOfDay(filters.to).getTime() : Infinity;
  const ranged = Boolean(filters.from || filters.to);
  const needle = filters.search.trim().toLowerCase();
  const kept = tasks.filter((task) => {
    if (task.deleted_at) return false;
    if (filters.inFolder && !filters.inFolder.has(task.id)) return false;
    if (
      filters.status === "not-done"
        ? task.status === "done"
        : filters.status !== "all" && task.status !== filters.status
    ) {
      return false;
    }
    if (filters.priority !== "all" && task.priority !== filters.priority) return false;
    if (ranged) {
      const due = task.due_date?.getTime();
      if (due === undefined || due < from || due > to) return false;
    }
    if (needle) {
      const inTitle = task.title.toLowerCase().includes(needle);
      if (!inTitle && !task.description?.toLowerCase().includes(needle)) return false;
    }
    return true;
  });
  return kept.sort(SORTS[filters.sort]);
}
