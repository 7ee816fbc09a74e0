// Folder moves, deletes and filing against the in-memory local database, offline: a move below
// one's own subtree is refused, a delete takes the whole subtree and its links, and filing twice
// changes nothing.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Folder } from "../records";

vi.mock("../supabase", () => ({
  getCurrentUser: vi.fn(async () => ({ id: "user-1" })),
  getSupabase: () => {
    throw new Error("offline tests never reach the backend");
  },
}));

const { db } = await import("../db");
const { useFolderStore, FOLDER_CYCLE_ERROR } = await import("./folderStore");
const { isWithin } = await import("./folderTree");
const store = () => useFolderStore.getState();

const at = new Date("2024-03-01T10:00:00Z");
const folder = (id: string, parent?: string): Folder => ({
  id,
  user_id: "user-1",
  name: id,
  parent_folder_id: parent ?? null,
  version: 1,
  created_at: at,
  updated_at: at,
  synced: true,
});

beforeEach(async () => {
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
  await Promise.all([
    db.folders.clear(),
    db.syncQueue.clear(),
    db.task_folders.clear(),
    db.note_folders.clear(),
  ]);
  // A ── B ── C, and A's sibling S
  await db.folders.bulkPut([folder("A"), folder("B", "A"), folder("C", "B"), folder("S")]);
  await store().fetchFolders();
});

describe("moving folders", () => {
  it("refuses to move A below its grandchild C, and moves C under S", async () => {
    await expect(store().updateFolder("A", { parent_folder_id: "C" })).rejects.toThrow(
      FOLDER_CYCLE_ERROR,
    );
    expect((await db.folders.get("A"))!.parent_folder_id).toBeNull();
    await store().updateFolder("C", { parent_folder_id: "S" });
    expect(await db.folders.get("C")).toMatchObject({
      parent_folder_id: "S",
      version: 2,
      synced: false,
    });
    expect(
      store()
        .getChildFolders("S")
        .map((f) => f.id),
    ).toEqual(["C"]);
  });

  it("ends the upward walk on a damaged tree that already loops", () => {
    const loop = [folder("x", "y"), folder("y", "x"), folder("z")];
    expect(isWithin(loop, "x", "z")).toBe(false);
    expect(isWithin(loop, "x", "y")).toBe(true);
  });
});

describe("deleteFolder", () => {
  it("soft-deletes the subtree and drops its links, keeping the items and other links", async () => {
    await store().addTaskToFolder("task-1", "C");
    await store().addTaskToFolder("task-1", "S");
    await store().addNoteToFolder("note-1", "B");
    await store().deleteFolder("A");
    for (const id of ["A", "B", "C"])
      expect((await db.folders.get(id))!.deleted_at).toBeInstanceOf(Date);
    expect(
      store()
        .getRootFolders()
        .map((f) => f.id),
    ).toEqual(["S"]);
    expect(store().getFolderById("B")!.deleted_at).toBeInstanceOf(Date);
    expect(await db.task_folders.toArray()).toMatchObject([{ task_id: "task-1", folder_id: "S" }]);
    expect(await db.note_folders.count()).toBe(0);
    expect(store().getTaskFolders("task-1")).toEqual(["S"]);
  });
});

describe("filing", () => {
  it("files once per pair and unfiles", async () => {
    await store().addNoteToFolder("n", "S");
    await store().addNoteToFolder("n", "S");
    expect(await db.note_folders.count()).toBe(1);
    await store().removeNoteFromFolder("n", "S");
    expect(await db.note_folders.count()).toBe(0);
    expect(store().getNoteFolders("n")).toEqual([]);
  });
});
