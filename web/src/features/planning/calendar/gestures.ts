// What a gesture on the grid writes, decided without the screen: moving or resizing an event
// (refused for recurring items before anything is written) and dropping an unscheduled task.
import type { Task, TimeBlock } from "../../../store";
import type { CalendarEvent } from "./events";

export type Gesture = "move" | "resize";

export type GestureWrite =
  | { refused: string }
  | { kind: "task"; id: string; changes: Partial<Task>; done: string; failed: string }
  | { kind: "time-block"; id: string; changes: Partial<TimeBlock>; done: string; failed: string };

const REFUSED: Record<Gesture, string> = {
  move: "Recurring event drag-drop not supported",
  resize: "Recurring event resize not supported",
};
const FAILED: Record<Gesture, string> = {
  move: "Failed to move event",
  resize: "Failed to resize event",
};

export function gestureWrite(
  gesture: Gesture,
  event: CalendarEvent,
  start: Date,
  end: Date,
): GestureWrite {
  const { resource } = event;
  if (resource.recurrenceRule || resource.isRecurringInstance) return { refused: REFUSED[gesture] };
  const failed = FAILED[gesture];
  if (resource.type === "time-block" && resource.timeBlockId) {
    return {
      kind: "time-block",
      id: resource.timeBlockId,
      changes: { start_time: start, end_time: end },
      done: gesture === "move" ? "Time block moved" : "Time block resized",
      failed,
    };
  }
  const changes: Partial<Task> =
    gesture === "move"
      ? { due_date: start, start_time: start, end_time: end }
      : { start_time: start, end_time: end };
  return {
    kind: "task",
    id: resource.taskId ?? event.id,
    changes,
    done: gesture === "move" ? "Task rescheduled" : "Task duration updated",
    failed,
  };
}

const HOUR = 3_600_000;

/** A dropped task: all-day on the all-day row, else timed for its estimate (1 hour without one). */
export function dropChanges(
  task: Task & { estimated_hours?: number | null },
  start: Date,
  allDay: boolean,
): Partial<Task> {
  if (allDay) return { due_date: start, start_time: null, end_time: null, all_day: true };
  const hours = task.estimated_hours && task.estimated_hours > 0 ? task.estimated_hours : 1;
  return {
    due_date: start,
    start_time: start,
    end_time: new Date(start.getTime() + hours * HOUR),
    all_day: false,
  };
}

/** Tasks still to place on the calendar, in the list's order. */
export function unscheduledTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter(
    (t) => t.title.trim() && !t.start_time && !t.deleted_at && t.status !== "done",
  );
}
