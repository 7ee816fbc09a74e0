// Drag and drop of cards: while hovering, a card moves between columns in memory only; the drop
// shows at once and writes through the task store (a drop on a card renumbers its column, a drop
// on a column's empty area puts the card first), see draggedCard.ts for the order of its updates.
// Mouse after 8 pixels, touch after 250 ms, or the keyboard.
import { useEffect, useState } from "react";
import {
  KeyboardSensor,
  MouseSensor,
  TouchSensor,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { sortableKeyboardCoordinates } from "@dnd-kit/sortable";
import type { KeyboardCoordinateGetter } from "@dnd-kit/core";
import { toast } from "sonner";
import {
  impliedStatus,
  useTaskStore,
  type BoardColumn,
  type Task,
  type TaskWrite,
} from "../../../store";
import { afterPaint } from "../../../ui/afterPaint";
import { columnOfCard, dropOnCardWrites, dropOnColumnWrite } from "./boardView";
import { endingInTransition, useDraggedCard, type DraggedCard } from "./draggedCard";

const Mouse = endingInTransition(MouseSensor);
const Touch = endingInTransition(TouchSensor);
const Keyboard = endingInTransition(KeyboardSensor);

interface Target {
  taskId?: string;
  columnId: string;
}

const targetOf = (data: Record<string, unknown> | undefined): Target | undefined =>
  data && typeof data.columnId === "string"
    ? { columnId: data.columnId, taskId: data.taskId as string | undefined }
    : undefined;

/**
 * Keyboard moves: up and down move within a column's cards, left and right jump to the
 * neighbouring column's area (its top, so that drop puts the card first there). Columns are
 * measured here: right after a pick-up the drag's own measures may not have arrived yet.
 */
const columnKeyboardCoordinates: KeyboardCoordinateGetter = (event, args) => {
  const step = event.code === "ArrowRight" ? 1 : event.code === "ArrowLeft" ? -1 : 0;
  const { collisionRect, droppableContainers, scrollableAncestors } = args.context;
  if (step === 0 || !collisionRect) return sortableKeyboardCoordinates(event, args);
  event.preventDefault();
  const columns = droppableContainers
    .getEnabled()
    .filter((container) => String(container.id).startsWith("column-"))
    .flatMap((container) => (container.node.current ? [container.node.current] : []))
    .map((node) => ({ node, rect: node.getBoundingClientRect() }))
    .sort((a, b) => a.rect.left - b.rect.left);
  const centre = collisionRect.left + collisionRect.width / 2;
  const next =
    step > 0
      ? columns.find(({ rect }) => rect.left > centre)
      : columns.filter(({ rect }) => rect.right < centre).at(-1);
  if (!next) return args.currentCoordinates;
  return { x: scrolledTowards(next.node, step, scrollableAncestors), y: next.rect.top };
};

/**
 * The left edge of `column` once its row lets the keyboard sensor move onto it. The sensor
 * scrolls a row instead of moving when the target lies beyond the row's middle in the direction
 * of the move, and the card then stays where it was; so the row is scrolled here first, at once,
 * to bring the column's edge to that middle (or as far as the row goes).
 */
function scrolledTowards(column: HTMLElement, step: 1 | -1, ancestors: Element[]): number {
  let x = column.getBoundingClientRect().left;
  for (const row of ancestors) {
    if (row === document.scrollingElement || row.scrollWidth <= row.clientWidth) continue;
    const box = row.getBoundingClientRect();
    const middle = step > 0 ? box.right - row.clientWidth / 2 : box.left + row.clientWidth / 2;
    if (step > 0 ? x <= middle : x >= middle) continue;
    row.scrollTo({ left: row.scrollLeft + x - middle, behavior: "instant" });
    x = column.getBoundingClientRect().left;
    // Within a pixel of the middle after rounding: the middle itself, as the sensor compares.
    if (Math.abs(x - middle) < 1) x = middle;
  }
  return x;
}

/** What the board shows, read by the drag when an event comes. */
export interface BoardCards {
  /** The board's tasks, unfiltered. */
  boardTasks: readonly Task[];
  columns: readonly BoardColumn[];
  /** The cards each column shows. */
  cards: ReadonlyMap<string, readonly Task[]>;
}

const MOUSE = { activationConstraint: { distance: 8 } };
const TOUCH = { activationConstraint: { delay: 250, tolerance: 5 } };
const KEYBOARD = { coordinateGetter: columnKeyboardCoordinates };

/**
 * The drag's sensors, handlers and screen-reader texts, the same objects from one render to the
 * next (so the drag context above the cards renders again only when its own state changes); they
 * read what the board shows from `shown` when an event comes.
 */
export function useBoardDrag(
  shown: React.RefObject<BoardCards>,
  setMoving: React.Dispatch<React.SetStateAction<readonly TaskWrite[]>>,
) {
  const sensors = useSensors(
    useSensor(Mouse, MOUSE),
    useSensor(Touch, TOUCH),
    useSensor(Keyboard, KEYBOARD),
  );
  const [drag] = useState(() => boardDrag(shown, setMoving));
  // A board closed in the middle of a drag leaves no card shown as dragged.
  useEffect(() => () => useDraggedCard.setState({ card: null }), []);
  return { sensors, ...drag };
}

function boardDrag(
  shown: React.RefObject<BoardCards>,
  setMoving: React.Dispatch<React.SetStateAction<readonly TaskWrite[]>>,
) {
  const taskById = (id?: string) =>
    id ? shown.current.boardTasks.find((t) => t.id === id) : undefined;
  const columnById = (id: string) => shown.current.columns.find((c) => c.id === id);
  const setDragged = (card: DraggedCard | null) => useDraggedCard.setState({ card });
  /**
   * What a drag is over, as told to screen readers. Once a card has moved to another column in
   * memory it sits under the pointer itself, so over its own card the drag is over that column.
   */
  const titleOf = (data: Record<string, unknown> | undefined, activeId: string | undefined) => {
    const target = targetOf(data);
    if (!target) return "";
    return target.taskId && target.taskId !== activeId
      ? `la tâche « ${taskById(target.taskId)?.title ?? ""} »`
      : `la colonne « ${columnById(target.columnId)?.title ?? ""} »`;
  };
  const draggedId = (active: { data: { current?: Record<string, unknown> } }) =>
    targetOf(active.data.current)?.taskId;

  function onDragStart({ active }: DragStartEvent) {
    const taskId = draggedId(active);
    setDragged(taskId ? { taskId, sortableId: String(active.id) } : null);
  }

  function onDragOver({ active, over }: DragOverEvent) {
    const dragged = taskById(draggedId(active));
    const target = targetOf(over?.data.current);
    if (!dragged || !target) return;
    const { columns, cards } = shown.current;
    const from = columnOfCard(dragged, columns, cards);
    const to = columnById(target.columnId);
    if (!to || from?.id === to.id) return;
    const { moveTaskOptimistic } = useTaskStore.getState();
    if (!target.taskId) {
      if (dragged.column_id !== to.id) {
        moveTaskOptimistic(dragged.id, {
          column_id: to.id,
          status: impliedStatus(to),
          board_position: 0,
        });
      }
    } else if (target.taskId !== dragged.id) {
      moveTaskOptimistic(dragged.id, {
        column_id: to.id,
        status: impliedStatus(to),
        board_position: taskById(target.taskId)?.board_position ?? 0,
      });
    }
  }

  /**
   * A drop shows at once the dragged card, no longer dragged, in the place the drag showed it in,
   * marked unsynced; the cards take their new places in the board's `moving` list, with the drag
   * library's own end (a transition, see draggedCard.ts), until the local write puts them in the
   * task store. A write that fails puts the board back as the local database holds it.
   */
  async function write(writes: TaskWrite[]) {
    const { updateTasks, fetchTasks } = useTaskStore.getState();
    const dropped = writes[0].id;
    useDraggedCard.setState({ card: null, dropped });
    const moves: TaskWrite[] = writes.map(({ id, changes }) => ({
      id,
      changes: { ...changes, synced: false },
    }));
    setMoving((current) => [...current, ...moves]);
    try {
      // Written once the drop is on screen: reading the stored cards back takes a while on a
      // long column.
      await afterPaint();
      await updateTasks(writes);
    } catch (error) {
      await fetchTasks({ pull: false });
      throw error;
    } finally {
      setMoving((current) => current.filter((move) => !moves.includes(move)));
      useDraggedCard.setState((s) => (s.dropped === dropped ? { dropped: null } : s));
    }
  }

  /**
   * What a drop writes: over another card, its column renumbered with the card at that card's
   * place; over a column's area (or its own card, already moved there in memory), first there.
   */
  function dropOf(active: DragEndEvent["active"], over: DragEndEvent["over"]) {
    const dragged = taskById(draggedId(active));
    const target = targetOf(over?.data.current);
    const column = target && columnById(target.columnId);
    if (!dragged || !target || !column) return undefined;
    if (!target.taskId || target.taskId === dragged.id)
      return { column, onCard: false, writes: [dropOnColumnWrite(dragged, column)] };
    const targetTask = taskById(target.taskId);
    if (!targetTask) return undefined;
    // The column's tasks: those placed in it, and those without a column it shows.
    const { boardTasks, cards } = shown.current;
    const list = [
      ...boardTasks.filter((t) => t.column_id === column.id),
      ...(cards.get(column.id) ?? []).filter((t) => !t.column_id),
    ].sort((a, b) => (a.board_position ?? 0) - (b.board_position ?? 0));
    if (!list.some((t) => t.id === dragged.id)) list.push(dragged);
    return { column, onCard: true, writes: dropOnCardWrites(dragged, targetTask, column, list) };
  }

  async function onDragEnd({ active, over }: DragEndEvent) {
    const drop = dropOf(active, over);
    if (!drop) return setDragged(null);
    try {
      await write(drop.writes);
      if (!drop.onCard)
        toast.success("Tâche déplacée", { description: `Déplacée vers "${drop.column.title}"` });
    } catch {
      toast.error("Erreur lors du déplacement");
    }
  }

  function onDragCancel() {
    setDragged(null);
    // Nothing was written: the local tasks undo the in-memory move.
    void useTaskStore.getState().fetchTasks({ pull: false });
  }

  const announcements: Announcements = {
    onDragStart: ({ active }) => `Tâche « ${taskById(draggedId(active))?.title ?? ""} » saisie.`,
    onDragOver: ({ active, over }) =>
      over
        ? `Au-dessus de ${titleOf(over.data.current, draggedId(active))}.`
        : "Hors de toute colonne.",
    onDragEnd: ({ active, over }) =>
      over
        ? `Tâche déposée sur ${titleOf(over.data.current, draggedId(active))}.`
        : "Tâche relâchée.",
    onDragCancel: () => "Déplacement annulé.",
  };
  const screenReaderInstructions = {
    draggable:
      "Appuyez sur Espace ou Entrée pour saisir la tâche, déplacez-la avec les flèches, puis Espace ou Entrée pour la déposer, ou Échap pour annuler.",
  };

  return {
    handlers: { onDragStart, onDragOver, onDragEnd, onDragCancel },
    accessibility: { announcements, screenReaderInstructions },
  };
}
