// The calendar's events: tasks and time blocks turned into what the grids show
// (`combineCalendarEvents`), recurring items expanded over the visible range, and the look of an
// event (`getEventStyle`).
import type { CSSProperties } from "react";
import { DEFAULT_TIME_BLOCK_COLOR, type Task, type TimeBlock } from "../../../store";
import { addMonths, startOfMonth } from "date-fns";
import { cachedOccurrences, monthOccurrences } from "./occurrenceCache";
import type { CalendarFilters } from "./viewState";

export const PRIORITY_COLOR: Record<string, string> = {
  low: "#34d399",
  medium: "#94a3b8",
  high: "#f87171",
};

/** Occurrences expanded per item and range: the first ones in time order. */
export const MAX_OCCURRENCES = 100;
const HOUR = 3_600_000;

export interface EventResource {
  type: "task" | "time-block";
  taskId?: string;
  timeBlockId?: string;
  priority?: string;
  status?: string;
  color: string;
  recurrenceRule?: string;
  isRecurringInstance?: boolean;
  /** The occurrence's date in UTC, "YYYY-MM-DD". */
  instanceDate?: string;
}

export interface CalendarEvent {
  id: string;
  title: string;
  start: Date;
  end: Date;
  allDay: boolean;
  resource: EventResource;
}

export interface Range {
  start: Date;
  end: Date;
}

const utcDate = (date: Date) => date.toISOString().slice(0, 10);

const overlaps = (event: Range, range: Range | undefined) =>
  !range || (event.start <= range.end && event.end >= range.start);

/** Task colour: its own when a backend row carries one, else its priority's. */
export function taskColor(task: Task & { color?: string | null }): string {
  return task.color || PRIORITY_COLOR[task.priority] || PRIORITY_COLOR.medium;
}

interface Recurring {
  id: string;
  title: string;
  rule: string;
  anchor: Date;
  duration: number;
  allDay: boolean;
  exceptions: readonly string[];
  resource: EventResource;
}

/** One occurrence as an event; null when an exception removes it. */
function instance(item: Recurring, occurrence: Date): CalendarEvent | null {
  const start = new Date(occurrence);
  if (!item.allDay) start.setHours(item.anchor.getHours(), item.anchor.getMinutes(), 0, 0);
  const instanceDate = utcDate(start);
  if (item.exceptions.includes(instanceDate)) return null;
  return {
    id: `${item.id}_${start.getTime()}`,
    title: item.title,
    start,
    end: new Date(start.getTime() + item.duration),
    allDay: item.allDay,
    resource: { ...item.resource, isRecurringInstance: true, instanceDate },
  };
}

interface Instance {
  at: number;
  event: CalendarEvent | null;
}

// Occurrences built into events per source record and calendar month: a write replaces the
// record, so moving between months rebuilds nothing for records that did not change.
const built = new WeakMap<object, Map<number, Instance[]>>();

function monthInstances(item: Recurring, source: object, month: Date): Instance[] | undefined {
  let months = built.get(source);
  if (!months) built.set(source, (months = new Map()));
  let found = months.get(month.getTime());
  if (!found) {
    const dates = monthOccurrences(item.rule, item.anchor, month);
    if (!dates) return undefined;
    found = dates.map((date) => ({ at: date.getTime(), event: instance(item, date) }));
    months.set(month.getTime(), found);
  }
  return found;
}

/** The item's first `MAX_OCCURRENCES` occurrences in the range, less its exceptions; none when
 * its rule cannot be read. */
function expand(item: Recurring, source: object, range: Range): CalendarEvent[] {
  const from = range.start.getTime();
  const to = range.end.getTime();
  const events: CalendarEvent[] = [];
  let counted = 0;
  for (let month = startOfMonth(range.start); month <= range.end; month = addMonths(month, 1)) {
    const chunk = monthInstances(item, source, month);
    if (!chunk) return expandRange(item, range);
    for (const { at, event } of chunk) {
      if (at < from || at > to) continue;
      if (counted++ >= MAX_OCCURRENCES) return events;
      if (event) events.push(event);
    }
  }
  return events;
}

/** The same, expanded for the range alone (rules too dense to keep by month). */
function expandRange(item: Recurring, range: Range): CalendarEvent[] {
  const events: CalendarEvent[] = [];
  for (const occurrence of cachedOccurrences(
    item.rule,
    item.anchor,
    range.start,
    range.end,
    MAX_OCCURRENCES,
  )) {
    const event = instance(item, occurrence);
    if (event) events.push(event);
  }
  return events;
}

function taskEvents(task: Task, range: Range | undefined): CalendarEvent[] {
  if (!task.due_date && !task.start_time && !task.recurrence_rule) return [];
  const allDay = Boolean(task.all_day);
  const start = task.start_time ?? task.due_date ?? new Date();
  const end =
    task.end_time ?? (allDay ? (task.due_date ?? new Date()) : new Date(start.getTime() + HOUR));
  // Most tasks of a long list fall outside the range: nothing is made for them.
  if (!task.recurrence_rule && !overlaps({ start, end }, range)) return [];
  const resource: EventResource = {
    type: "task",
    taskId: task.id,
    priority: task.priority,
    status: task.status,
    color: taskColor(task),
    recurrenceRule: task.recurrence_rule ?? undefined,
  };
  if (task.recurrence_rule && range) {
    const anchor = task.start_time ?? task.due_date;
    if (!anchor) return [];
    const duration = task.end_time ? task.end_time.getTime() - anchor.getTime() : allDay ? 0 : HOUR;
    return expand(
      {
        id: task.id,
        title: task.title,
        rule: task.recurrence_rule,
        anchor,
        duration,
        allDay,
        exceptions: task.recurrence_exceptions ?? [],
        resource,
      },
      task,
      range,
    );
  }
  const event: CalendarEvent = {
    id: task.id,
    title: task.title,
    start,
    end,
    allDay: allDay || (!task.start_time && !task.end_time),
    resource,
  };
  return [event];
}

function blockEvents(block: TimeBlock, range: Range | undefined): CalendarEvent[] {
  const resource: EventResource = {
    type: "time-block",
    taskId: block.task_id ?? undefined,
    timeBlockId: block.id,
    color: block.color || DEFAULT_TIME_BLOCK_COLOR,
    recurrenceRule: block.recurrence_rule ?? undefined,
  };
  if (block.recurrence_rule && range) {
    return expand(
      {
        id: block.id,
        title: block.title,
        rule: block.recurrence_rule,
        anchor: block.start_time,
        duration: block.end_time.getTime() - block.start_time.getTime(),
        allDay: false,
        exceptions: block.recurrence_exceptions ?? [],
        resource,
      },
      block,
      range,
    );
  }
  const event: CalendarEvent = {
    id: block.id,
    title: block.title,
    start: block.start_time,
    end: block.end_time,
    allDay: false,
    resource,
  };
  return overlaps(event, range) ? [event] : [];
}

const PRIORITY_FILTER: Record<string, keyof CalendarFilters> = {
  high: "showHighPriority",
  medium: "showMediumPriority",
  low: "showLowPriority",
};

/**
 * Task events first, then block events, each in the order of their lists. With a range, only
 * what meets it: the grid lays out every event it is handed, seen or not.
 */
export function combineCalendarEvents(
  tasks: readonly Task[],
  blocks: readonly TimeBlock[],
  filters: CalendarFilters,
  range?: Range,
): CalendarEvent[] {
  const events: CalendarEvent[] = [];
  if (filters.showTasks) {
    for (const task of tasks) {
      if (task.deleted_at) continue;
      const filter = PRIORITY_FILTER[task.priority];
      if (filter && !filters[filter]) continue;
      events.push(...taskEvents(task, range));
    }
  }
  if (filters.showTimeBlocks) {
    for (const block of blocks) if (!block.deleted_at) events.push(...blockEvents(block, range));
  }
  return events;
}

export function getEventStyle(event: CalendarEvent): CSSProperties {
  const done = event.resource.status === "done";
  return {
    borderRadius: 4,
    border: "none",
    color: "#ffffff",
    fontSize: 13,
    padding: "4px 8px",
    backgroundColor: event.resource.color,
    ...(done ? { opacity: 0.6, textDecoration: "line-through" } : {}),
  };
}
