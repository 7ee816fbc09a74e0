// The grid of task cards, a page at a time (ui/PagedGrid).
import type { Task } from "../../store";
import { PagedGrid } from "../../ui/PagedGrid";
import { TaskCard, type TaskCardProps } from "./TaskCard";

export interface TaskListProps extends Omit<TaskCardProps, "task"> {
  tasks: readonly Task[];
  /** Changes whenever the filters do, bringing the list back to its first page. */
  resetKey: string;
}

export function TaskList({ tasks, resetKey, ...handlers }: TaskListProps) {
  return (
    <PagedGrid
      data-testid="task-list"
      className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3"
      items={tasks}
      resetKey={resetKey}
      render={(task) => <TaskCard key={task.id} task={task} {...handlers} />}
      moreLabel={(count) => `${count} tâches de plus…`}
    />
  );
}
