// The board store against the in-memory local database, offline: templates and the default
// board, column positions and reordering, and a board delete that frees its tasks.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Task } from "../records";

vi.mock("../supabase", () => ({
  getCurrentUser: vi.fn(async () => ({ id: "user-1" })),
  getSupabase: () => {
    throw new Error("offline tests never reach the backend");
  },
}));

const { db } = await import("../db");
const { useBoardStore } = await import("./boardStore");
const store = () => useBoardStore.getState();

beforeEach(async () => {
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
  await Promise.all([
    db.boards.clear(),
    db.board_columns.clear(),
    db.tasks.clear(),
    db.syncQueue.clear(),
  ]);
  useBoardStore.setState({ boards: [], columns: [], currentBoardId: null });
});

const entries = async (type: string) =>
  (await db.syncQueue.where("entity_type").equals(type).toArray()).map((e) => e.operation);

describe("boards from templates", () => {
  it("makes the first board default, queues everything, and keeps the template's columns", async () => {
    const first = await store().createFromTemplate("scrum");
    const second = await store().createFromTemplate("kanban", "  Équipe  ");
    expect(first).toMatchObject({
      title: "My Scrum Board",
      is_default: true,
      template_type: "scrum",
      color: "#6366f1",
      synced: false,
    });
    expect(second).toMatchObject({ title: "Équipe", is_default: false });
    expect(store().currentBoardId).toBe(second.id);
    expect(store().getDefaultBoard()?.id).toBe(first.id);
    expect(
      store()
        .getColumnsForBoard(second.id)
        .map((c) => [c.title, c.position, c.wip_limit ?? null]),
    ).toEqual([
      ["To Do", 0, null],
      ["In Progress", 1, 5],
      ["Done", 2, null],
    ]);
    expect(store().getDoneColumn(second.id)?.title).toBe("Done");
    expect(await entries("board")).toEqual(["create", "create"]);
    expect(await entries("board_column")).toHaveLength(8);
    expect(await db.board_columns.where("board_id").equals(first.id).count()).toBe(5);
  });

  it("makes a later board default only when every earlier one is gone", async () => {
    const first = await store().createFromTemplate("custom");
    await store().deleteBoard(first.id);
    expect(store().currentBoardId).toBeNull();
    expect((await store().createFromTemplate("custom")).is_default).toBe(true);
  });
});

describe("columns", () => {
  it("places a new column after the highest position and reorders the known ones", async () => {
    const board = await store().createBoard({ title: "" });
    expect(board.title).toBe("Untitled Board");
    await expect(store().createColumn({ board_id: "" })).rejects.toThrow("board_id is required");
    const made = [];
    for (const position of [0, 1, 4])
      made.push(await store().createColumn({ board_id: board.id, position }));
    const next = await store().createColumn({ board_id: board.id, title: " " });
    expect([next.position, next.title]).toEqual([5, "Untitled Column"]);

    await store().reorderColumns(board.id, [next.id, "not-a-column", made[0].id]);
    expect(
      store()
        .getColumnsForBoard(board.id)
        .map((c) => [c.id, c.position]),
    ).toEqual([
      [next.id, 0],
      [made[1].id, 1],
      [made[0].id, 2],
      [made[2].id, 4],
    ]);
    expect((await db.board_columns.get(next.id))?.version).toBe(2);
    await expect(store().updateColumn("missing", { title: "x" })).rejects.toThrow(
      "Column not found",
    );
  });
});

describe("deleteBoard", () => {
  it("soft-deletes the board and its columns and sends its tasks back to no board", async () => {
    const board = await store().createFromTemplate("kanban");
    const column = store().getColumnsForBoard(board.id)[1];
    const task = {
      id: "t1",
      user_id: "user-1",
      title: "t",
      status: "in-progress",
      priority: "low",
      board_id: board.id,
      column_id: column.id,
      created_at: new Date(),
      updated_at: new Date(),
      version: 1,
      synced: true,
    } as Task;
    await db.tasks.put(task);
    await store().deleteBoard(board.id);
    expect(store().boards).toEqual([]);
    expect((await db.boards.get(board.id))?.deleted_at).toBeInstanceOf(Date);
    expect(
      (await db.board_columns.where("board_id").equals(board.id).toArray()).every(
        (c) => c.deleted_at,
      ),
    ).toBe(true);
    expect(await db.tasks.get("t1")).toMatchObject({
      board_id: null,
      column_id: null,
      status: "in-progress",
    });
    expect(await entries("board_column")).toEqual([
      ...Array(3).fill("create"),
      ...Array(3).fill("delete"),
    ]);
    await expect(store().updateBoard(board.id, { title: "x" })).rejects.toThrow("Board not found");
  });
});
