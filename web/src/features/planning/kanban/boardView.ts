// What the board view shows and writes, as plain functions: the filters, the cards of each column
// (a task without a column shows in every column its status matches), and the writes of a drop.
import {
  columnShowsTask,
  placeTask,
  impliedStatus,
  type BoardColumn,
  type Task,
  type TaskPriority,
  type TaskWrite,
} from "../../../store";

export interface BoardFilters {
  search: string;
  priorities: TaskPriority[];
  aiGenerated: boolean | null;
  overdue: boolean;
  tags: string[];
}

export const INITIAL_FILTERS: BoardFilters = {
  search: "",
  priorities: [],
  aiGenerated: null,
  overdue: false,
  tags: [],
};

export function activeFilterCount(filters: BoardFilters): number {
  return (
    (filters.search ? 1 : 0) +
    filters.priorities.length +
    (filters.aiGenerated === null ? 0 : 1) +
    (filters.overdue ? 1 : 0) +
    filters.tags.length
  );
}

/** any → AI only → non-AI only → any */
export const nextAiFilter = (value: boolean | null): boolean | null =>
  value === null ? true : value ? false : null;

export const isOverdue = (task: Pick<Task, "due_date" | "status">, now = new Date()) =>
  Boolean(task.due_date && task.due_date < now && task.status !== "done");

export function filterTasks<T extends Task>(
  tasks: readonly T[],
  filters: BoardFilters,
  now = new Date(),
) {
  const search = filters.search.toLowerCase();
  return tasks.filter(
    (task) =>
      (!search ||
        task.title.toLowerCase().includes(search) ||
        (task.description ?? "").toLowerCase().includes(search)) &&
      (filters.priorities.length === 0 || filters.priorities.includes(task.priority)) &&
      (filters.aiGenerated === null || Boolean(task.ai_generated) === filters.aiGenerated) &&
      (!filters.overdue || isOverdue(task, now)) &&
      (filters.tags.length === 0 || (task.tags ?? []).some((tag) => filters.tags.includes(tag))),
  );
}

/** Every tag of the board's tasks, sorted. */
export const tagsOf = (tasks: readonly Task[]) =>
  [...new Set(tasks.flatMap((task) => task.tags ?? []))].sort();

const position = (task: Task) => task.board_position ?? 0;

/** The cards of each column, by `board_position` (stable, so ties keep the task list's order). */
export function cardsByColumn(tasks: readonly Task[], columns: readonly BoardColumn[]) {
  const cards = new Map<string, Task[]>(columns.map((col) => [col.id, []]));
  for (const task of tasks) {
    for (const col of columns) if (columnShowsTask(col, task)) cards.get(col.id)!.push(task);
  }
  for (const list of cards.values()) list.sort((a, b) => position(a) - position(b));
  return cards;
}

/** Whether two lists hold the same items in the same order. */
export const sameItems = <T>(a: readonly T[], b: readonly T[]) =>
  a === b || (a.length === b.length && a.every((item, i) => item === b[i]));

/** The column of a card where a single answer is needed. */
export function columnOfCard(
  task: Task,
  columns: readonly BoardColumn[],
  cards: ReadonlyMap<string, readonly Task[]>,
): BoardColumn | undefined {
  if (task.column_id) return columns.find((col) => col.id === task.column_id);
  return columns.find((col) => cards.get(col.id)?.some((card) => card.id === task.id));
}

/**
 * The writes of a drop on another card: the target column's cards with the dragged one moved to
 * the target's index, renumbered from 0; only the dragged card and the cards whose position
 * changed are written, the dragged card first (its move is stored before the renumbering).
 */
export function dropOnCardWrites(
  dragged: Task,
  target: Task,
  column: BoardColumn,
  columnCards: readonly Task[],
): TaskWrite[] {
  const order = columnCards.filter((task) => task.id !== dragged.id);
  const targetIndex = columnCards.findIndex((task) => task.id === target.id);
  order.splice(targetIndex < 0 ? order.length : targetIndex, 0, dragged);
  const moved: TaskWrite = {
    id: dragged.id,
    changes: {
      board_position: order.indexOf(dragged),
      column_id: column.id,
      status: impliedStatus(column),
    },
  };
  const renumbered = order.flatMap((task, index) =>
    task.id === dragged.id || task.board_position === index
      ? []
      : [{ id: task.id, changes: { board_position: index } }],
  );
  return [moved, ...renumbered];
}

/** The write of a drop on a column's empty area: first place, the column's status. */
export const dropOnColumnWrite = (dragged: Task, column: BoardColumn): TaskWrite => ({
  id: dragged.id,
  changes: { column_id: column.id, status: impliedStatus(column), board_position: 0 },
});

/** "N/A", minutes below an hour, hours below a day, else days. */
export function formatHours(hours: number | null): string {
  if (hours === null) return "N/A";
  if (hours < 1) return `${Math.round(hours * 60)}min`;
  if (hours < 24) return `${hours.toFixed(1)}h`;
  return `${(hours / 24).toFixed(1)}j`;
}

/**
 * The drag id of a card: the task's id where it is placed (so a card keeps its id when it moves
 * between columns in memory), column and task for the other columns a loose task shows in.
 */
export const sortableIdOf = (task: Task, columnId: string, columns: readonly BoardColumn[]) =>
  task.column_id || placeTask(task, columns)?.id === columnId ? task.id : `${columnId}:${task.id}`;
