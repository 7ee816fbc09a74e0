// One column of the board: header with colour, title, card count against the WIP limit and menu;
// the cards in a sortable list; the column area itself is a drop target ("column-" + id).
// A column is at most a screen high and scrolls its own cards, mounting them a page at a time as
// its end nears: every mounted card is a sortable that renders again on each step of a drag and
// at the drop. A picture export mounts them all, the column at its full height.
import { memo, useRef, useState } from "react";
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
import { useDraggedCard } from "./draggedCard";
import { useWholeBoard } from "./wholeBoard";

export const columnTargetId = (id: string) => `column-${id}`;

const PAGE = 8;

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
  const whole = useWholeBoard((s) => s.whole);
  const list = useRef<HTMLDivElement>(null);
  const { shown, marker, more } = useGrowingWindow(cards.length, {
    pageSize: PAGE,
    all: whole,
    root: list,
    rootMargin: "0px 0px 200px 0px",
  });
  const visible = cards.length > shown ? cards.slice(0, shown) : cards;
  const ids = useSameList(visible.map((task) => sortableIdOf(task, column.id)));
  const limit = wipLimitOf(column);
  const over = limit !== undefined && cards.length > limit;
  return (
    <DropArea column={column} allShown={visible.length === cards.length} whole={whole}>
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
      <SortableContext id={column.id} items={ids} strategy={verticalListSortingStrategy}>
        <div ref={list} className="grid min-h-16 content-start gap-2 overflow-y-auto">
          {visible.map((task, index) => (
            <KanbanCard
              key={task.id}
              task={task}
              columnId={column.id}
              sortableId={ids[index]}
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
    </DropArea>
  );
}, sameProps);

/**
 * `list`, or the last one given while it holds the same items: the cards' sortable context then
 * stays the same, and a card that changed (marked unsynced at a drop) renders alone.
 */
function useSameList<T>(list: T[]): T[] {
  const [last, setLast] = useState(list);
  if (sameItems(last, list)) return last;
  setLast(list);
  return list;
}

/**
 * The column's box, a drop target. Alone in following the drag (every step of one renders it
 * again): the header, menu and cards it holds are the column's elements, which React then skips.
 */
function DropArea({
  column,
  allShown,
  whole,
  children,
}: {
  column: BoardColumn;
  allShown: boolean;
  whole: boolean;
  children: React.ReactNode;
}) {
  const { setNodeRef, isOver } = useDroppable({
    id: columnTargetId(column.id),
    data: { columnId: column.id },
  });
  // Only the column under the card follows the end of a drag (its ring goes at the drop).
  const ringed = useDraggedCard((s) => isOver && s.card !== null);
  return (
    <section
      ref={setNodeRef}
      aria-label={column.title}
      data-testid="kanban-column"
      data-column-id={column.id}
      data-all-shown={allShown}
      className={cn(
        "flex w-80 shrink-0 flex-col gap-2 rounded-lg border bg-muted/40 p-3",
        !whole && "max-h-[calc(100dvh-5rem)]",
        ringed && "ring-2 ring-primary",
      )}
    >
      {children}
    </section>
  );
}
