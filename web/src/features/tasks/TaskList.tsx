// The grid of task cards, rendered a page at a time: the next page mounts when the end of the
// list scrolls into view, so thousands of tasks cost only the cards on screen.
import { useEffect, useRef, useState } from "react";
import type { Task } from "../../store";
import { TaskCard, type TaskCardProps } from "./TaskCard";

export const PAGE_SIZE = 60;

export interface TaskListProps extends Omit<TaskCardProps, "task"> {
  tasks: readonly Task[];
  /** Changes whenever the filters do, bringing the list back to its first page. */
  resetKey: string;
}

export function TaskList({ tasks, resetKey, ...handlers }: TaskListProps) {
  const [shown, setShown] = useState(PAGE_SIZE);
  const [pagedFor, setPagedFor] = useState(resetKey);
  if (pagedFor !== resetKey) {
    setPagedFor(resetKey);
    setShown(PAGE_SIZE);
  }
  const end = useRef<HTMLDivElement>(null);
  const more = shown < tasks.length;

  useEffect(() => {
    if (!more || !end.current) return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) setShown((n) => n + PAGE_SIZE);
    });
    observer.observe(end.current);
    return () => observer.disconnect();
  }, [more, shown]);

  return (
    <>
      <div data-testid="task-list" className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
        {tasks.slice(0, shown).map((task) => (
          <TaskCard key={task.id} task={task} {...handlers} />
        ))}
      </div>
      {more && (
        <div ref={end} className="py-4 text-center text-sm text-muted-foreground">
          {tasks.length - shown} tâches de plus…
        </div>
      )}
    </>
  );
}
