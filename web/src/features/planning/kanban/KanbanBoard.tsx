// The board view: the filter bar and the row of columns with their cards, drag and drop, and the
// dialogs it opens (new task in a column, task editing, column creation and editing).
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { DndContext, DragOverlay, closestCorners } from "@dnd-kit/core";
import { toast } from "sonner";
import { useShallow } from "zustand/react/shallow";
import {
  boardTasks,
  useBoardStore,
  useTaskStore,
  type Board,
  type BoardColumn,
  type Task,
  type TaskWrite,
} from "../../../store";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import { cn } from "../../../ui/cn";
import { TaskForm } from "../../tasks/TaskForm";
import { BoardFiltersBar } from "./BoardFiltersBar";
import { ColumnDialog } from "./ColumnDialog";
import { CardBody } from "./KanbanCard";
import { KanbanColumn } from "./KanbanColumn";
import {
  INITIAL_FILTERS,
  cardsByColumn,
  filterTasks,
  sortableIdOf,
  tagsOf,
  type BoardFilters,
} from "./boardView";
import { useDraggedCard } from "./draggedCard";
import { useBoardDrag, type BoardCards } from "./useBoardDrag";

export interface KanbanBoardProps {
  boardId: string;
}

export default function KanbanBoard({ boardId }: KanbanBoardProps) {
  const board = useBoardStore((s) => s.boards.find((b) => b.id === boardId));
  const allColumns = useBoardStore((s) => s.columns);
  const [filters, setFilters] = useState(INITIAL_FILTERS);
  const [addingTo, setAddingTo] = useState<BoardColumn | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editingColumn, setEditingColumn] = useState<BoardColumn | null>(null);
  // A drag does not render the board again before its end: the board reads the tasks only through
  // selectors whose answers a drag leaves alone, and hands the drag context stable props, so that
  // context (which measures every drop target when it renders) renders only for its own state.
  const tags = useTaskStore(useShallow((s) => (board ? tagsOf(boardTasks(board, s.tasks)) : [])));
  const editing = useTaskStore((s) =>
    editingId ? s.tasks.find((t) => t.id === editingId) : undefined,
  );

  useEffect(() => {
    void useTaskStore.getState().fetchTasks();
  }, []);

  const columns = useMemo(
    () => allColumns.filter((c) => c.board_id === boardId && !c.deleted_at),
    [allColumns, boardId],
  );
  // What the columns show, kept up to date by them, for the drag and the column menu.
  const shown = useRef<BoardCards>({ boardTasks: [], columns: [], cards: new Map() });
  // The cards of a drop in their new places, until the task store holds them (see draggedCard.ts).
  const [moving, setMoving] = useState<readonly TaskWrite[]>(NO_MOVES);
  const drag = useBoardDrag(shown, setMoving);
  const setShown = useCallback((cards: BoardCards) => {
    shown.current = cards;
  }, []);

  const openTask = useCallback((id: string) => setEditingId(id), []);
  const deleteColumn = useCallback(async (column: BoardColumn) => {
    if ((shown.current.cards.get(column.id)?.length ?? 0) > 0) {
      toast.error("Impossible de supprimer", {
        description: "Cette colonne contient des tâches. Déplacez-les d'abord.",
      });
      return;
    }
    try {
      await useBoardStore.getState().deleteColumn(column.id);
      toast.success("Colonne supprimée");
    } catch {
      toast.error("Erreur lors de la suppression");
    }
  }, []);

  /** The task the form just made (the newest without a board) joins the column, at its end. */
  async function placeNewTask(column: BoardColumn) {
    setAddingTo(null);
    const newest = useTaskStore
      .getState()
      .tasks.filter((t) => !t.board_id && !t.deleted_at)
      .sort((a, b) => b.created_at.getTime() - a.created_at.getTime())[0];
    if (!newest) return;
    // Without a board yet, a new task already shows on the default board: it is not counted.
    const others = (shown.current.cards.get(column.id) ?? []).filter((t) => t.id !== newest.id);
    await useTaskStore
      .getState()
      .updateTask(newest.id, {
        board_id: boardId,
        column_id: column.id,
        board_position: others.length,
      })
      .catch(() => undefined);
  }

  return (
    <div className="grid gap-4">
      <BoardFiltersBar filters={filters} tags={tags} onChange={setFilters} />
      {!board || columns.length === 0 ? (
        <p className="py-8 text-center text-sm text-muted-foreground">
          Aucune colonne. Créez des colonnes dans les paramètres du board.
        </p>
      ) : (
        <DndContext
          sensors={drag.sensors}
          collisionDetection={closestCorners}
          accessibility={drag.accessibility}
          {...drag.handlers}
        >
          <BoardColumns
            board={board}
            columns={columns}
            filters={filters}
            moving={moving}
            onShown={setShown}
            onOpenTask={openTask}
            onAddTask={setAddingTo}
            onEdit={setEditingColumn}
            onDelete={deleteColumn}
          />
          <DraggedCardOverlay />
        </DndContext>
      )}
      <Dialog open={Boolean(addingTo)} onOpenChange={(open) => !open && setAddingTo(null)}>
        <DialogContent size="wide">
          <DialogHeader>
            <DialogTitle>Nouvelle tâche</DialogTitle>
            <DialogDescription>
              La tâche sera ajoutée à la colonne « {addingTo?.title} ».
            </DialogDescription>
          </DialogHeader>
          {addingTo && (
            <TaskForm
              onDone={() => void placeNewTask(addingTo)}
              onCancel={() => setAddingTo(null)}
            />
          )}
        </DialogContent>
      </Dialog>
      <Dialog open={Boolean(editing)} onOpenChange={(open) => !open && setEditingId(null)}>
        <DialogContent size="wide">
          <DialogHeader>
            <DialogTitle>Modifier la tâche</DialogTitle>
            <DialogDescription>Mettez à jour les informations de votre tâche.</DialogDescription>
          </DialogHeader>
          {editing && (
            <TaskForm
              task={editing}
              onDone={() => setEditingId(null)}
              onCancel={() => setEditingId(null)}
            />
          )}
        </DialogContent>
      </Dialog>
      <ColumnDialog
        open={Boolean(editingColumn)}
        onClose={() => setEditingColumn(null)}
        boardId={boardId}
        column={editingColumn ?? undefined}
      />
    </div>
  );
}

interface BoardColumnsProps {
  board: Board;
  columns: readonly BoardColumn[];
  filters: BoardFilters;
  moving: readonly TaskWrite[];
  /** Told what the columns show once it is on screen. */
  onShown(cards: BoardCards): void;
  onOpenTask(id: string): void;
  onAddTask(column: BoardColumn): void;
  onEdit(column: BoardColumn): void;
  onDelete(column: BoardColumn): void;
}

/** The row of columns with the cards the filters let through. */
const BoardColumns = memo(function BoardColumns({
  board,
  columns,
  filters,
  moving,
  onShown,
  ...handlers
}: BoardColumnsProps) {
  const tasks = useTaskStore((s) => s.tasks);
  const mine = useMemo(() => withMoves(boardTasks(board, tasks), moving), [board, tasks, moving]);
  const cards = useMemo(
    () => cardsByColumn(filterTasks(mine, filters), columns),
    [mine, filters, columns],
  );
  useLayoutEffect(() => {
    onShown({ boardTasks: mine, columns, cards });
  }, [onShown, mine, columns, cards]);
  const idOf = useCallback(
    (task: Task, columnId: string) => sortableIdOf(task, columnId, columns),
    [columns],
  );
  return (
    <div className="flex min-h-[24rem] items-start gap-4 overflow-x-auto pb-4">
      {columns.map((column) => (
        <KanbanColumn
          key={column.id}
          column={column}
          cards={cards.get(column.id) ?? NO_CARDS}
          sortableIdOf={idOf}
          {...handlers}
        />
      ))}
    </div>
  );
});

const NO_CARDS: readonly Task[] = [];
const NO_MOVES: readonly TaskWrite[] = [];

/** `tasks` with the changes of `moves` applied. */
function withMoves(tasks: Task[], moves: readonly TaskWrite[]): Task[] {
  if (moves.length === 0) return tasks;
  const changes = new Map(moves.map(({ id, changes }) => [id, changes]));
  return tasks.map((task) => {
    const change = changes.get(task.id);
    return change ? { ...task, ...change } : task;
  });
}

/** The card under the pointer while it is dragged. */
function DraggedCardOverlay() {
  const taskId = useDraggedCard((s) => s.card?.taskId);
  const task = useTaskStore((s) => (taskId ? s.tasks.find((t) => t.id === taskId) : undefined));
  // Dropped, the card stays unseen until the overlay goes with the drag's own end: an overlay
  // that emptied would be measured again, and every card with it.
  const [last, setLast] = useState(task);
  if (task && task !== last) setLast(task);
  const card = task ?? last;
  return (
    <DragOverlay dropAnimation={null}>
      {card && (
        <div data-testid={task ? "dragged-card" : undefined} className={cn(!task && "invisible")}>
          <CardBody task={card} className="rotate-3 opacity-80 shadow-lg" />
        </div>
      )}
    </DragOverlay>
  );
}
