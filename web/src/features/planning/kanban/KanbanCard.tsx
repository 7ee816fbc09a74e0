// One task card of a column: title, description, priority flag, badges (AI, sub-task, due date,
// folders, unsynced), tags. The grip starts drags (mouse, touch or keyboard); a click elsewhere
// opens the task.
import { memo, useMemo } from "react";
import { useSortable } from "@dnd-kit/sortable";
import { format } from "date-fns";
import { CloudOff, Flag, Folder, GripVertical } from "lucide-react";
import { useFolderStore, type Task } from "../../../store";
import { Badge } from "../../../ui/Badge";
import { cn } from "../../../ui/cn";
import { PRIORITY_LABEL } from "../../tasks/labels";
import { isOverdue } from "./boardView";
import { useDraggedCard } from "./draggedCard";

const FLAG_COLOUR = { low: "text-gray-400", medium: "text-yellow-500", high: "text-red-500" };
const EMPTY: string[] = [];
// The icons every card shows, made once: a card drawn again (each step of a drag re-renders every
// mounted card) then hands React the same elements, which it skips.
const FLAGS = Object.fromEntries(
  (["low", "medium", "high"] as const).map((priority) => [
    priority,
    <Flag
      key={priority}
      className={cn("size-4 shrink-0", FLAG_COLOUR[priority])}
      aria-label={PRIORITY_LABEL[priority]}
    />,
  ]),
) as Record<keyof typeof FLAG_COLOUR, React.ReactElement>;
const GRIP = <GripVertical className="size-4" aria-hidden />;
const stopClick = (event: React.MouseEvent) => event.stopPropagation();
// Cards take their new places at a drop without being measured and slid there: the moved
// ones already show where they end up.
const still = () => false;
const UNSYNCED = (
  <span title="Non synchronisé" className="text-orange-500">
    <CloudOff className="size-3.5" aria-label="Non synchronisé" />
  </span>
);

export interface KanbanCardProps {
  task: Task;
  /** The column this card sits in on screen (a task without a column shows in several). */
  columnId: string;
  sortableId: string;
  onOpen(id: string): void;
}

export const KanbanCard = memo(function KanbanCard({
  task,
  columnId,
  sortableId,
  onOpen,
}: KanbanCardProps) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition } =
    useSortable({
      id: sortableId,
      data: { taskId: task.id, columnId },
      animateLayoutChanges: still,
    });
  // The same grip while the drag state of this card is unchanged: the face then need not render
  // again when a drag elsewhere re-renders every card.
  const grip = useMemo(
    () => (
      <button
        type="button"
        ref={setActivatorNodeRef}
        aria-label={`Déplacer ${task.title}`}
        className="cursor-grab rounded p-0.5 text-muted-foreground opacity-0 transition-opacity focus-visible:opacity-100 group-hover:opacity-100"
        {...attributes}
        {...listeners}
        onClick={stopClick}
      >
        {GRIP}
      </button>
    ),
    [attributes, listeners, setActivatorNodeRef, task.title],
  );
  const dragged = useDraggedCard((s) => s.card?.sortableId === sortableId);
  const dropped = useDraggedCard((s) => s.dropped === task.id);
  const style = transform
    ? { transform: `translate3d(${transform.x}px, ${transform.y}px, 0)`, transition }
    : { transition };
  return (
    <div
      ref={setNodeRef}
      style={style}
      className={cn(dragged && "opacity-50")}
      data-testid="kanban-card"
      data-task-id={task.id}
    >
      <CardBody task={task} onOpen={onOpen} writing={dropped}>
        {grip}
      </CardBody>
    </div>
  );
});

/** The card's face, also shown tilted under the pointer while it is dragged. */
export const CardBody = memo(function CardBody({
  task,
  onOpen,
  children,
  className,
  writing = false,
}: {
  task: Task;
  onOpen?(id: string): void;
  children?: React.ReactNode;
  className?: string;
  /** A write of the task is on its way (it shows unsynced before the store says so). */
  writing?: boolean;
}) {
  const folderIds = useFolderStore((s) => s.taskFolders[task.id] ?? EMPTY);
  const getFolderById = useFolderStore((s) => s.getFolderById);
  const folders = folderIds.flatMap((id) => {
    const folder = getFolderById(id);
    return folder && !folder.deleted_at ? [folder] : [];
  });
  const tags = task.tags ?? [];
  const overdue = isOverdue(task);
  return (
    <article
      className={cn(
        "group grid gap-2 rounded-lg border bg-card p-3 text-left shadow-sm hover:shadow",
        onOpen && "cursor-pointer",
        className,
      )}
      onClick={() => onOpen?.(task.id)}
    >
      <div className="flex items-start gap-1">
        <h4
          className="line-clamp-2 min-w-0 flex-1 break-words text-sm font-medium"
          title={task.title}
        >
          {task.title}
        </h4>
        {FLAGS[task.priority]}
        {children}
      </div>
      {task.description && (
        <p className="line-clamp-2 break-words text-xs text-muted-foreground">{task.description}</p>
      )}
      <div className="flex flex-wrap items-center gap-1">
        {task.ai_generated && <Badge tone="purple">IA</Badge>}
        {task.parent_task_id && <Badge tone="blue">Sous-tâche</Badge>}
        {task.due_date && (
          <Badge tone={overdue ? "red" : "neutral"}>{format(task.due_date, "dd/MM")}</Badge>
        )}
        {folders.slice(0, 2).map((folder) => (
          <Badge
            key={folder.id}
            tone="outline"
            className="max-w-32 gap-1"
            style={{ borderColor: folder.color ?? undefined }}
            title={folder.name}
          >
            <Folder className="size-3 shrink-0" aria-hidden />
            <span className="truncate">{folder.name}</span>
          </Badge>
        ))}
        {folders.length > 2 && <Badge tone="outline">+{folders.length - 2}</Badge>}
        {(!task.synced || writing) && UNSYNCED}
      </div>
      {tags.length > 0 && (
        <div className="flex flex-wrap gap-1 text-xs text-muted-foreground">
          {tags.slice(0, 3).map((tag) => (
            <span key={tag}>#{tag}</span>
          ))}
          {tags.length > 3 && <span>+{tags.length - 3}</span>}
        </div>
      )}
    </article>
  );
});
