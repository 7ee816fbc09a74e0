// The list of tasks not yet placed on the calendar; each entry can be dragged onto the grid.
import { useState } from "react";
import { GripVertical } from "lucide-react";
import type { Task } from "../../../store";
import { Badge } from "../../../ui/Badge";
import { cn } from "../../../ui/cn";

const PRIORITY_TONE = {
  low: "bg-blue-100 text-blue-800",
  medium: "bg-yellow-100 text-yellow-800",
  high: "bg-red-100 text-red-800",
} as const;

export interface UnscheduledTasksProps {
  tasks: Task[];
  onDragStart(task: Task): void;
}

export function UnscheduledTasks({ tasks, onDragStart }: UnscheduledTasksProps) {
  const [dragged, setDragged] = useState<string | null>(null);
  return (
    <section aria-label="Tâches non planifiées" className="grid grid-cols-[minmax(0,1fr)] gap-2">
      <h2 className="text-sm font-semibold">
        Tâches non planifiées <span className="text-muted-foreground">({tasks.length})</span>
      </h2>
      {tasks.length === 0 ? (
        <div className="text-sm text-muted-foreground">
          <p>Aucune tâche non planifiée</p>
          <p className="text-xs">Glissez des tâches ici depuis le calendrier</p>
        </div>
      ) : (
        <ul className="grid grid-cols-[minmax(0,1fr)] gap-1.5">
          {tasks.map((task) => (
            <li
              key={task.id}
              draggable
              data-testid="unscheduled-task"
              onDragStart={(e) => {
                e.dataTransfer.setData("text/plain", task.id);
                setDragged(task.id);
                onDragStart(task);
              }}
              onDragEnd={() => setDragged(null)}
              className={cn(
                "flex cursor-grab items-center gap-2 rounded-md border bg-card p-2 text-sm",
                dragged === task.id && "opacity-50",
              )}
            >
              <GripVertical className="size-4 shrink-0 text-muted-foreground" aria-hidden />
              <span className="min-w-0 flex-1 truncate" title={task.title.trim()}>
                {task.title.trim()}
              </span>
              <Badge className={PRIORITY_TONE[task.priority]}>{task.priority}</Badge>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
