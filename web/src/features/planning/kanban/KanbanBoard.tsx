// The board view: the filter bar and the row of columns with their cards, drag and drop, and the
// dialogs it opens (new task in a column, task editing, column creation and editing).
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { DndContext, DragOverlay, closestCorners } from "@dnd-kit/core";
import { toast } from "sonner";
import {
  boardTasks,
  useBoardStore,
  useTaskStore,
  type BoardColumn,
  type Task,
} from "../../../store";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import { TaskForm } from "../../tasks/TaskForm";
import { BoardFiltersBar } from "./BoardFiltersBar";
import { ColumnDialog } from "./ColumnDialog";
import { CardBody } from "./KanbanCard";
import { KanbanColumn } from "./KanbanColumn";
import { INITIAL_FILTERS, cardsByColumn, filterTasks, sortableIdOf, tagsOf } from "./boardView";
import { useBoardDrag } from "./useBoardDrag";

export interface KanbanBoardProps {
  boardId: string;
}

export default function KanbanBoard({ boardId }: KanbanBoardProps) {
  const board = useBoardStore((s) => s.boards.find((b) => b.id === boardId));
  const allColumns = useBoardStore((s) => s.columns);
  const tasks = useTaskStore((s) => s.tasks);
  const [filters, setFilters] = useState(INITIAL_FILTERS);
  const [addingTo, setAddingTo] = useState<BoardColumn | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editingColumn, setEditingColumn] = useState<BoardColumn | null>(null);

  useEffect(() => {
    void useTaskStore.getState().fetchTasks();
  }, []);

  const columns = useMemo(
    () => allColumns.filter((c) => c.board_id === boardId && !c.deleted_at),
    [allColumns, boardId],
  );
  const mine = useMemo(() => (board ? boardTasks(board, tasks) : []), [board, tasks]);
  const tags = useMemo(() => tagsOf(mine), [mine]);
  const shown = useMemo(() => filterTasks(mine, filters), [mine, filters]);
  const cards = useMemo(() => cardsByColumn(shown, columns), [shown, columns]);
  // Read by the column menu's delete, which stays the same function so that columns keep still.
  const shownCards = useRef(cards);
  useEffect(() => {
    shownCards.current = cards;
  }, [cards]);
  const drag = useBoardDrag({ boardTasks: mine, columns, cards });

  const openTask = useCallback((id: string) => setEditingId(id), []);
  const idOf = useCallback(
    (task: Task, columnId: string) => sortableIdOf(task, columnId, columns),
    [columns],
  );
  const deleteColumn = useCallback(async (column: BoardColumn) => {
    if ((shownCards.current.get(column.id)?.length ?? 0) > 0) {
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
    const count = cards.get(column.id)?.length ?? 0;
    setAddingTo(null);
    const newest = useTaskStore
      .getState()
      .tasks.filter((t) => !t.board_id && !t.deleted_at)
      .sort((a, b) => b.created_at.getTime() - a.created_at.getTime())[0];
    if (!newest) return;
    await useTaskStore
      .getState()
      .updateTask(newest.id, { board_id: boardId, column_id: column.id, board_position: count })
      .catch(() => undefined);
  }

  const editing = editingId ? tasks.find((t) => t.id === editingId) : undefined;

  return (
    <div className="grid gap-4">
      <BoardFiltersBar filters={filters} tags={tags} onChange={setFilters} />
      {columns.length === 0 ? (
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
          <div className="flex min-h-[24rem] items-start gap-4 overflow-x-auto pb-4">
            {columns.map((column) => (
              <KanbanColumn
                key={column.id}
                column={column}
                cards={cards.get(column.id) ?? []}
                sortableIdOf={idOf}
                onOpenTask={openTask}
                onAddTask={setAddingTo}
                onEdit={setEditingColumn}
                onDelete={deleteColumn}
              />
            ))}
          </div>
          <DragOverlay dropAnimation={null}>
            {drag.activeTask && (
              <div data-testid="dragged-card">
                <CardBody task={drag.activeTask} className="rotate-3 opacity-80 shadow-lg" />
              </div>
            )}
          </DragOverlay>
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
