// The rules of boards that need no storage: the three board templates, which column shows a task,
// the status a column gives the tasks dropped into it, and the flow figures of a board.
import type { Task, TaskStatus } from "../records";
import type { Board, BoardColumn } from "../tables";

export const DEFAULT_BOARD_COLOR = "#6366f1";

export type BoardTemplateKey = "scrum" | "kanban" | "custom";

export interface TemplateColumn {
  title: string;
  color: string;
  wip_limit?: number;
  is_done_column: boolean;
}

export interface BoardTemplate {
  title: string;
  description: string;
  columns: TemplateColumn[];
}

const column = (title: string, color: string, wip?: number, done = false): TemplateColumn => ({
  title,
  color,
  ...(wip ? { wip_limit: wip } : {}),
  is_done_column: done,
});

export const BOARD_TEMPLATES: Record<BoardTemplateKey, BoardTemplate> = {
  scrum: {
    title: "My Scrum Board",
    description: "Scrum board with backlog, sprint planning, and review columns",
    columns: [
      column("Backlog", "#64748b"),
      column("To Do", "#3b82f6", 10),
      column("In Progress", "#f59e0b", 3),
      column("Review", "#8b5cf6", 5),
      column("Done", "#10b981", undefined, true),
    ],
  },
  kanban: {
    title: "My Kanban Board",
    description: "Simple Kanban board for task workflow",
    columns: [
      column("To Do", "#3b82f6"),
      column("In Progress", "#f59e0b", 5),
      column("Done", "#10b981", undefined, true),
    ],
  },
  custom: {
    title: "My Board",
    description: "Custom board",
    columns: [column("To Do", "#3b82f6"), column("Done", "#10b981", undefined, true)],
  },
};

const has = (text: string, words: readonly string[]) => words.some((word) => text.includes(word));

/** Whether a task without `column_id` shows in this column, by its status and the column title. */
export function statusMatchesColumn(status: TaskStatus, col: BoardColumn): boolean {
  const title = col.title.toLowerCase();
  switch (status) {
    case "todo":
      return has(title, ["to do", "backlog", "à faire"]);
    case "in-progress":
      return has(title, ["progress", "cours"]);
    case "done":
      return has(title, ["done", "terminé"]) || col.is_done_column;
    default:
      return false;
  }
}

/** Whether a column shows a task: its own `column_id`, else the status keywords. */
export function columnShowsTask(col: BoardColumn, task: Pick<Task, "column_id" | "status">) {
  return task.column_id ? task.column_id === col.id : statusMatchesColumn(task.status, col);
}

/** The one column of a task where a single answer is needed: the first match in position order. */
export function placeTask(
  task: Pick<Task, "column_id" | "status">,
  columns: readonly BoardColumn[],
): BoardColumn | undefined {
  return byPosition(columns).find((col) => columnShowsTask(col, task));
}

/** The status a task takes when dropped into the column. */
export function impliedStatus(col: BoardColumn | undefined): TaskStatus {
  if (!col) return "todo";
  if (col.is_done_column) return "done";
  const title = col.title.toLowerCase();
  if (has(title, ["done", "terminé", "finit"])) return "done";
  if (has(title, ["progress", "cours"])) return "in-progress";
  return "todo";
}

export function byPosition<C extends Pick<BoardColumn, "position">>(columns: readonly C[]): C[] {
  return [...columns].sort((a, b) => a.position - b.position);
}

/** The tasks a board holds: its own, and on the default board those on no board. */
export function boardTasks<T extends Pick<Task, "board_id" | "deleted_at">>(
  board: Pick<Board, "id" | "is_default">,
  tasks: readonly T[],
): T[] {
  return tasks.filter(
    (task) =>
      !task.deleted_at && (task.board_id === board.id || (board.is_default && !task.board_id)),
  );
}

/** A column's WIP limit, when it has one (absent, 0 or empty means none). */
export const wipLimitOf = (col: Pick<BoardColumn, "wip_limit">) =>
  col.wip_limit && col.wip_limit > 0 ? col.wip_limit : undefined;

export interface ColumnCount {
  columnId: string;
  columnTitle: string;
  color: string;
}

export interface BoardMetrics {
  totalTasks: number;
  completedTasks: number;
  inProgressTasks: number;
  avgCycleTimeHours: number | null;
  avgLeadTimeHours: number | null;
  throughput: number;
  wipViolations: (ColumnCount & { currentCount: number; wipLimit: number })[];
  columnDistribution: (ColumnCount & { taskCount: number })[];
}

export const EMPTY_METRICS: BoardMetrics = {
  totalTasks: 0,
  completedTasks: 0,
  inProgressTasks: 0,
  avgCycleTimeHours: null,
  avgLeadTimeHours: null,
  throughput: 0,
  wipViolations: [],
  columnDistribution: [],
};

const HOUR = 3_600_000;
const hoursBetween = (from?: Date | null, to?: Date | null) =>
  from && to ? (to.getTime() - from.getTime()) / HOUR : undefined;

/** The flow figures of a board's tasks over its live columns, at the moment `now`. */
export function computeMetrics(
  tasks: readonly Task[],
  columns: readonly BoardColumn[],
  now = new Date(),
): BoardMetrics {
  const ordered = byPosition(columns);
  const counts = new Map<string, number>();
  for (const task of tasks) {
    const col = placeTask(task, ordered);
    if (col) counts.set(col.id, (counts.get(col.id) ?? 0) + 1);
  }
  const done = tasks.filter((t) => t.status === "done");
  const cycles = done
    .map((t) => hoursBetween(t.moved_to_column_at, t.completed_at))
    .filter((h): h is number => h !== undefined);
  const lead = done.reduce((sum, t) => sum + (hoursBetween(t.created_at, t.completed_at) ?? 0), 0);
  const weekAgo = new Date(now);
  weekAgo.setDate(weekAgo.getDate() - 7);
  const named = (col: BoardColumn): ColumnCount => ({
    columnId: col.id,
    columnTitle: col.title,
    color: col.color,
  });
  return {
    totalTasks: tasks.length,
    completedTasks: done.length,
    inProgressTasks: tasks.filter((t) => t.status === "in-progress").length,
    avgCycleTimeHours: cycles.length ? cycles.reduce((a, b) => a + b, 0) / cycles.length : null,
    avgLeadTimeHours: done.length ? lead / done.length : null,
    throughput: done.filter((t) => t.completed_at && t.completed_at >= weekAgo).length,
    wipViolations: ordered.flatMap((col) => {
      const limit = wipLimitOf(col);
      const count = counts.get(col.id) ?? 0;
      return limit && count > limit
        ? [{ ...named(col), currentCount: count, wipLimit: limit }]
        : [];
    }),
    columnDistribution: ordered.map((col) => ({
      ...named(col),
      taskCount: counts.get(col.id) ?? 0,
    })),
  };
}
