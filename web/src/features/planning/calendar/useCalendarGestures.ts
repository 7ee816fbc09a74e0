// The screen's writes for grid gestures: move and resize (refused for recurring items), and the
// drop of an unscheduled task; each ends in an English toast and loses nothing on failure.
import { useRef } from "react";
import { toast } from "sonner";
import type {
  DragFromOutsideItemArgs,
  EventInteractionArgs,
} from "react-big-calendar/lib/addons/dragAndDrop";
import { useTaskStore, useTimeBlockStore, type Task } from "../../../store";
import { dropChanges, gestureWrite, type Gesture } from "./gestures";
import type { CalendarEvent } from "./events";

const asDate = (value: Date | string) => (value instanceof Date ? value : new Date(value));

export function useCalendarGestures() {
  const dragged = useRef<Task | null>(null);

  async function change(gesture: Gesture, args: EventInteractionArgs<CalendarEvent>) {
    const write = gestureWrite(gesture, args.event, asDate(args.start), asDate(args.end));
    if ("refused" in write) return void toast.warning(write.refused);
    try {
      if (write.kind === "task") await useTaskStore.getState().updateTask(write.id, write.changes);
      else await useTimeBlockStore.getState().updateTimeBlock(write.id, write.changes);
      toast.success(write.done);
    } catch {
      toast.error(write.failed);
    }
  }

  async function drop({ start, allDay }: DragFromOutsideItemArgs) {
    const task = dragged.current;
    if (!task) return;
    try {
      await useTaskStore.getState().updateTask(task.id, dropChanges(task, asDate(start), allDay));
      dragged.current = null;
      toast.success("Task scheduled");
    } catch {
      toast.error("Failed to schedule task");
    }
  }

  return {
    onEventDrop: (args: EventInteractionArgs<CalendarEvent>) => void change("move", args),
    onEventResize: (args: EventInteractionArgs<CalendarEvent>) => void change("resize", args),
    onDropFromOutside: (args: DragFromOutsideItemArgs) => void drop(args),
    startDrag: (task: Task) => {
      dragged.current = task;
    },
    dragFromOutsideItem: (): CalendarEvent => {
      const task = dragged.current;
      const now = new Date();
      return {
        id: task?.id ?? "",
        title: task?.title ?? "",
        start: now,
        end: now,
        allDay: false,
        resource: { type: "task", taskId: task?.id, color: "#94a3b8" },
      };
    },
  };
}
