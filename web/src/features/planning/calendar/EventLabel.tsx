// An event's label in every grid: a dot for tasks, the title struck through once done.
import type { CalendarEvent } from "./events";

export function EventLabel({ event }: { event: CalendarEvent }) {
  const done = event.resource.status === "done";
  return (
    <span className="flex min-w-0 items-center gap-1" data-testid="calendar-event">
      {event.resource.type === "task" && (
        <span
          aria-hidden
          className="inline-block size-1.5 shrink-0 rounded-full"
          style={{ background: "currentColor" }}
        />
      )}
      <span className={done ? "truncate line-through" : "truncate"}>{event.title}</span>
    </span>
  );
}
