// One column of the board: header with colour, title, card count against the WIP limit and menu;
// the cards in a sortable list; the column area itself is a drop target ("column-" + id).
// A long column mounts its cards a page at a time, as its end nears the screen: every mounted
// card is a sortable that re-renders on each step of a drag. A picture export mounts them all.
import { memo } from "react";
import { useDroppable } from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { AlertTriangle, MoreHorizontal, Plus } from "lucide-react";
import { wipLimitOf, type BoardColumn, type Task } from "../../../store";
import { Button } from "../../../ui/Button";
import { cn } from "../../../ui/cn";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "../../../ui/DropdownMenu";
import { sameItems } from "./boardView";
import { useGrowingWindow } from "../../../ui/useGrowingWindow";
import { KanbanCard } from "./KanbanCard";
import { useWholeBoard } from "./wholeBoard";

export const columnTargetId = (id: string) => `column-${id}`;

const PAGE = 20;

export interface KanbanColumnProps {
  column: BoardColumn;
  cards: readonly Task[];
  sortableIdOf(task: Task, columnId: string): string;
  onOpenTask(id: string): void;
  onAddTask(column: BoardColumn): void;
  onEdit(column: BoardColumn): void;
  onDelete(column: BoardColumn): void;
}

/**
 * Equal props, the cards compared one by one: the board makes new lists on every change, and a
 * column whose cards did not change need not render again.
 */
const sameProps = (a: KanbanColumnProps, b: KanbanColumnProps) =>
  (Object.keys(a) as (keyof KanbanColumnProps)[]).every((key) =>
    key === "cards" ? sameItems(a.cards, b.cards) : a[key] === b[key],
  );

export const KanbanColumn = memo(function KanbanColumn({
  column,
  cards,
  sortableIdOf,
  onOpenTask,
  onAddTask,
  onEdit,
  onDelete,
}: KanbanColumnProps) {
  const { setNodeRef, isOver } = useDroppable({
    id: columnTargetId(column.id),
    data: { columnId: column.id },
  });
  const whole = useWholeBoard((s) => s.whole);
  const { shown, marker, more } = useGrowingWindow(cards.length, {
    pageSize: PAGE,
    all: whole,
    rootMargin: "800px",
  });
  const visible = cards.length > shown ? cards.slice(0, shown) : cards;
  const limit = wipLimitOf(column);
  const over = limit !== undefined && cards.length > limit;
  return (
    <section
      ref={setNodeRef}
      aria-label={column.title}
      data-testid="kanban-column"
      data-column-id={column.id}
      data-all-shown={visible.length === cards.length}
      className={cn(
        "flex max-h-full w-80 shrink-0 flex-col gap-2 rounded-lg border bg-muted/40 p-3",
        isOver && "ring-2 ring-primary",
      )}
    >
      <header className="flex items-center gap-2">
        <span className="size-3 shrink-0 rounded-full" style={{ background: column.color }} />
        <h3 className="min-w-0 flex-1 truncate font-semibold" title={column.title}>
          {column.title}
        </h3>
        <span
          data-testid="column-count"
          className={cn(
            "inline-flex items-center gap-1 rounded px-2 py-0.5 text-xs",
            over ? "bg-red-100 text-red-700 dark:bg-red-900 dark:text-red-200" : "bg-muted",
          )}
          title={over ? "Limite WIP dépassée" : undefined}
        >
          {over && <AlertTriangle className="size-3" aria-label="Limite WIP dépassée" />}
          {cards.length}
          {limit !== undefined && ` / ${limit}`}
        </span>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="icon" aria-label={`Menu de la colonne ${column.title}`}>
              <MoreHorizontal />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={() => onAddTask(column)}>
              Ajouter une tâche
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => onEdit(column)}>Modifier la colonne</DropdownMenuItem>
            <DropdownMenuItem
              className="text-destructive"
              disabled={cards.length > 0}
              onSelect={() => onDelete(column)}
            >
              Supprimer la colonne
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </header>
      <SortableContext
        id={column.id}
        items={visible.map((task) => sortableIdOf(task, column.id))}
        strategy={verticalListSortingStrategy}
      >
        <div className="grid min-h-16 content-start gap-2 overflow-y-auto">
          {visible.map((task) => (
            <KanbanCard
              key={task.id}
              task={task}
              columnId={column.id}
              sortableId={sortableIdOf(task, column.id)}
              onOpen={onOpenTask}
            />
          ))}
          {more && <div ref={marker} aria-hidden className="h-px" />}
          {cards.length === 0 && (
            <div className="grid justify-items-center gap-2 py-4 text-sm text-muted-foreground">
              Aucune tâche
              <Button variant="outline" size="sm" onClick={() => onAddTask(column)}>
                <Plus /> Ajouter
              </Button>
            </div>
          )}
        </div>
      </SortableContext>
      <Button variant="ghost" size="sm" className="justify-start" onClick={() => onAddTask(column)}>
        <Plus /> Ajouter une tâche
      </Button>
    </section>
  );
}, sameProps);
