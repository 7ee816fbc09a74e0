// The board store: boards and their columns in OrvantaDB's `boards` / `board_columns`, mirrored to
// the backend tables of the same names. Every write is local, queued, then replayed at once with a
// pull, so the store brings its own kind up to date on each load and change, online or not.
import { create } from "zustand";
import { db } from "../db";
import { getCurrentUser } from "../supabase";
import { isOnline } from "../platform";
import { enqueue } from "../syncQueue";
import { pullKind } from "../pull";
import { replayKind } from "../replay";
import { pushOne } from "../push";
import { accountId, onAccountChange, recordsOf } from "../account";
import { withUnsyncedBase } from "../conflict";
import { userAction, withRecord, withoutRecord } from "../entityStore";
import { writeQueueAndReplay, type MirrorTarget } from "../writePath";
import type { Board, BoardColumn } from "../tables";
import type { Task } from "../records";
import type { EntityKind, Mirrored } from "./kind";
import { boardKind, columnKind } from "./board";
import {
  BOARD_TEMPLATES,
  DEFAULT_BOARD_COLOR,
  EMPTY_METRICS,
  boardTasks,
  byPosition,
  computeMetrics,
  type BoardMetrics,
  type BoardTemplateKey,
} from "./boardRules";
import { useTaskStore } from "./taskStore";

export type NewBoard = Partial<
  Pick<Board, "title" | "description" | "color" | "is_default" | "template_type">
>;
export type BoardChanges = Partial<Pick<Board, "title" | "description">>;
export type NewColumn = Pick<BoardColumn, "board_id"> &
  Partial<Pick<BoardColumn, "title" | "position" | "color" | "wip_limit" | "is_done_column">>;
export type ColumnChanges = Partial<
  Pick<BoardColumn, "title" | "position" | "color" | "wip_limit" | "is_done_column">
>;

interface BoardState {
  boards: Board[];
  columns: BoardColumn[];
  currentBoardId: string | null;
  isLoading: boolean;
  error: string | null;
  fetchBoards(): Promise<void>;
  createBoard(fields?: NewBoard): Promise<Board>;
  updateBoard(id: string, changes: BoardChanges): Promise<void>;
  deleteBoard(id: string): Promise<void>;
  setCurrentBoard(id: string | null): void;
  getBoard(id: string): Board | undefined;
  getDefaultBoard(): Board | undefined;
  fetchColumns(boardId: string): Promise<void>;
  createColumn(fields: NewColumn): Promise<BoardColumn>;
  updateColumn(id: string, changes: ColumnChanges): Promise<void>;
  deleteColumn(id: string): Promise<void>;
  reorderColumns(boardId: string, columnIds: string[]): Promise<void>;
  getColumnsForBoard(boardId: string): BoardColumn[];
  getDoneColumn(boardId: string): BoardColumn | undefined;
  createFromTemplate(key: BoardTemplateKey, title?: string): Promise<Board>;
  getBoardMetrics(boardId: string): Promise<BoardMetrics>;
  syncBoards(): Promise<void>;
  syncColumns(): Promise<void>;
}

const live = <R extends { deleted_at?: Date | null }>(records: R[]) =>
  records.filter((r) => !r.deleted_at);

async function requireUser() {
  const user = await getCurrentUser();
  if (!user) throw new Error("User not authenticated");
  return user;
}

/** Replays the kind's queue, then pulls every row (deleted ones too, so deletes elsewhere land). */
async function replayAndPull<R extends Mirrored>(kind: EntityKind<R>): Promise<string | null> {
  const user = await getCurrentUser();
  if (!user) return null;
  if (!isOnline()) return user.id;
  try {
    await replayKind(kind, user.id);
    await pullKind(kind, user.id, false);
  } catch (error) {
    console.warn(`[Boards] ${kind.entityType} sync:`, error);
  }
  return user.id;
}

/** The next version of a record: merged changes, renewed stamp, unsent-change bookkeeping. */
function nextVersion<R extends Board | BoardColumn>(stored: R, changes: Partial<R>): R {
  const next: R = {
    ...stored,
    ...changes,
    id: stored.id,
    updated_at: new Date(),
    version: stored.version + 1,
    synced: false,
  };
  return withUnsyncedBase(stored, next);
}

export const useBoardStore = create<BoardState>()((set, get) => {
  const boardTarget: MirrorTarget<Board> = {
    entityType: boardKind.entityType,
    table: db.boards,
    push: (record, operation) => pushOne(boardKind, operation, { record }),
    publish: (board) =>
      set({
        boards: board.deleted_at
          ? withoutRecord(get().boards, board.id)
          : withRecord(get().boards, board),
      }),
  };
  const columnTarget: MirrorTarget<BoardColumn> = {
    entityType: columnKind.entityType,
    table: db.board_columns,
    push: (record, operation) => pushOne(columnKind, operation, { record }),
    publish: (column) =>
      set({
        columns: byPosition(
          column.deleted_at
            ? withoutRecord(get().columns, column.id)
            : withRecord(get().columns, column),
        ),
      }),
  };
  const writeBoard = (board: Board, operation: "create" | "update" | "delete") =>
    writeQueueAndReplay(boardTarget, board, operation, () => get().syncBoards());
  const writeColumn = (column: BoardColumn, operation: "create" | "update" | "delete") =>
    writeQueueAndReplay(columnTarget, column, operation, () => get().syncColumns());

  const requireBoard = (id: string) => {
    const board = get().boards.find((b) => b.id === id);
    if (!board) throw new Error("Board not found");
    return board;
  };
  const requireColumn = (id: string) => {
    const column = get().columns.find((c) => c.id === id);
    if (!column) throw new Error("Column not found");
    return column;
  };
  const loadBoards = async (userId: string) =>
    live(await recordsOf(db.boards, userId)).sort(
      (a, b) => a.created_at.getTime() - b.created_at.getTime(),
    );
  const loadColumns = async (boardId: string) =>
    byPosition(live(await db.board_columns.where("board_id").equals(boardId).toArray()));
  /** Shows the columns of the current board, unless another board became current meanwhile. */
  const showColumns = async (boardId: string) => {
    const columns = await loadColumns(boardId);
    if (get().currentBoardId === boardId) set({ columns });
  };

  onAccountChange(() =>
    set({ boards: [], columns: [], currentBoardId: null, isLoading: false, error: null }),
  );

  return {
    boards: [],
    columns: [],
    currentBoardId: null,
    isLoading: false,
    error: null,

    async fetchBoards() {
      set({ isLoading: true, error: null });
      try {
        const user = await getCurrentUser();
        set({ boards: user ? await loadBoards(user.id) : [], isLoading: false });
      } catch {
        return set({ error: "Failed to fetch boards", isLoading: false });
      }
      await get().syncBoards();
    },

    createBoard: (fields = {}) =>
      userAction(set, async () => {
        const user = await requireUser();
        const now = new Date();
        const board: Board = {
          id: crypto.randomUUID(),
          user_id: user.id,
          title: fields.title?.trim() || "Untitled Board",
          color: fields.color || DEFAULT_BOARD_COLOR,
          is_default: fields.is_default ?? false,
          created_at: now,
          updated_at: now,
          version: 1,
          synced: false,
        };
        if (fields.description) board.description = fields.description;
        if (fields.template_type) board.template_type = fields.template_type;
        const stored = await writeBoard(board, "create");
        // The new board is current, before its columns exist.
        set({ currentBoardId: board.id, columns: [] });
        return stored;
      }),

    updateBoard: (id, changes) =>
      userAction(set, async () => {
        await writeBoard(nextVersion<Board>(requireBoard(id), changes), "update");
      }),

    deleteBoard: (id) =>
      userAction(set, async () => {
        const board = requireBoard(id);
        const now = new Date();
        if (get().currentBoardId === id) set({ currentBoardId: null, columns: [] });
        await writeBoard(nextVersion<Board>(board, { deleted_at: now }), "delete");
        for (const column of live(await db.board_columns.where("board_id").equals(id).toArray())) {
          const deleted = nextVersion<BoardColumn>(column, { deleted_at: now });
          await db.board_columns.put(deleted);
          await enqueue(columnKind.entityType, "delete", { ...deleted });
        }
        await get().syncColumns();
        // Its tasks survive, back on the default board.
        const { updateTask } = useTaskStore.getState();
        for (const task of await db.tasks.where("board_id").equals(id).toArray()) {
          await updateTask(task.id, { board_id: null, column_id: null });
        }
      }),

    setCurrentBoard(id) {
      set({ currentBoardId: id, columns: [] });
      if (id) void get().fetchColumns(id);
    },

    getBoard: (id) => get().boards.find((b) => b.id === id),
    getDefaultBoard: () => get().boards.find((b) => b.is_default),

    async fetchColumns(boardId) {
      set({ isLoading: true, error: null });
      try {
        await showColumns(boardId);
        set({ isLoading: false });
      } catch {
        return set({ error: "Failed to fetch columns", isLoading: false });
      }
      await get().syncColumns();
    },

    createColumn: (fields) =>
      userAction(set, async () => {
        if (!fields.board_id) throw new Error("board_id is required");
        const user = await requireUser();
        const siblings = get().getColumnsForBoard(fields.board_id);
        const position =
          fields.position ?? Math.max(-1, ...siblings.map((column) => column.position)) + 1;
        const now = new Date();
        const column: BoardColumn = {
          id: crypto.randomUUID(),
          board_id: fields.board_id,
          user_id: user.id,
          title: fields.title?.trim() || "Untitled Column",
          position,
          color: fields.color || DEFAULT_BOARD_COLOR,
          is_done_column: fields.is_done_column ?? false,
          created_at: now,
          updated_at: now,
          version: 1,
          synced: false,
        };
        if (fields.wip_limit) column.wip_limit = fields.wip_limit;
        return writeColumn(column, "create");
      }),

    updateColumn: (id, changes) =>
      userAction(set, async () => {
        await writeColumn(nextVersion<BoardColumn>(requireColumn(id), changes), "update");
      }),

    deleteColumn: (id) =>
      userAction(set, async () => {
        await writeColumn(nextVersion(requireColumn(id), { deleted_at: new Date() }), "delete");
      }),

    reorderColumns: (boardId, columnIds) =>
      userAction(set, async () => {
        const current = get().columns;
        const changed = columnIds.flatMap((id, position) => {
          const column = current.find((c) => c.id === id && c.board_id === boardId);
          return column ? [nextVersion(column, { position })] : [];
        });
        await db.board_columns.bulkPut(changed);
        const byId = new Map(changed.map((c) => [c.id, c]));
        set({ columns: byPosition(current.map((c) => byId.get(c.id) ?? c)) });
        for (const column of changed) {
          await enqueue(columnKind.entityType, "update", { ...column });
        }
        await get().syncColumns();
      }),

    getColumnsForBoard: (boardId) =>
      byPosition(get().columns.filter((c) => c.board_id === boardId && !c.deleted_at)),
    getDoneColumn: (boardId) =>
      get()
        .getColumnsForBoard(boardId)
        .find((c) => c.is_done_column),

    async createFromTemplate(key, title) {
      const template = BOARD_TEMPLATES[key];
      const board = await get().createBoard({
        title: title?.trim() || template.title,
        description: template.description,
        template_type: key,
        is_default: get().boards.length === 0,
      });
      for (const [position, column] of template.columns.entries()) {
        await get().createColumn({ ...column, board_id: board.id, position });
      }
      return board;
    },

    async getBoardMetrics(boardId) {
      try {
        const board = await db.boards.get(boardId);
        if (!board) return EMPTY_METRICS;
        const tasks: Task[] = boardTasks(
          board,
          board.is_default
            ? await recordsOf(db.tasks, board.user_id)
            : await db.tasks.where("board_id").equals(boardId).toArray(),
        );
        return computeMetrics(tasks, await loadColumns(boardId));
      } catch (error) {
        console.warn("[Boards] metrics:", error);
        return EMPTY_METRICS;
      }
    },

    async syncBoards() {
      const userId = await replayAndPull(boardKind);
      if (!userId || (accountId() !== undefined && accountId() !== userId)) return;
      try {
        set({ boards: await loadBoards(userId) });
      } catch (error) {
        console.warn("[Boards] reload:", error);
      }
    },

    async syncColumns() {
      await replayAndPull(columnKind);
      const boardId = get().currentBoardId;
      if (boardId) await showColumns(boardId).catch(() => undefined);
    },
  };
});
