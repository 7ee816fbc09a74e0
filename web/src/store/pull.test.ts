// The merge rules of the task and note fetches.
import { describe, expect, it } from "vitest";
import { mergeNoteRows, taskRowsToPut } from "./pull";
import type { Note, Task } from "./records";

const at = new Date("2024-01-01T00:00:00Z");
const task = (id: string, synced: boolean, title = id) =>
  ({ id, title, synced, version: 1, created_at: at, updated_at: at }) as Task;
const note = (id: string, version: number, synced: boolean) =>
  ({ id, title: id, version, synced, created_at: at, updated_at: at }) as Note;

describe("task rule", () => {
  it("does not rewrite a local task that already is the row", () => {
    const later = new Date(at.getTime() + 1000);
    const local = new Map([
      ["same", task("same", true)],
      ["older", task("older", true)],
    ]);
    const rows = [task("same", true), { ...task("older", true), updated_at: later }];
    expect(taskRowsToPut(local, rows).map((t) => t.id)).toEqual(["older"]);
  });

  it("replaces absent and synced local tasks, never an unsynced one", () => {
    const local = new Map([
      ["synced", task("synced", true, "old")],
      ["pending", task("pending", false, "mine")],
    ]);
    const rows = [
      { ...task("synced", true, "new"), version: 2 },
      task("pending", true, "theirs"),
      task("fresh", true),
    ];
    expect(taskRowsToPut(local, rows).map((t) => t.id)).toEqual(["synced", "fresh"]);
  });
});

describe("note rule", () => {
  const local = [
    note("same", 2, true),
    note("older-row", 3, true),
    note("unsynced", 1, false),
    note("vanished", 1, true),
    note("vanished-unsynced", 1, false),
    note("deleted-offline", 1, false),
  ];

  it.each([
    ["a new row is added", [note("new", 1, true)], ["new"]],
    [
      "a row at the same or higher version replaces a synced note",
      [note("same", 2, true)],
      ["same"],
    ],
    ["a row older than the synced note is ignored", [note("older-row", 2, true)], []],
    ["an unsynced note is kept", [note("unsynced", 5, true)], []],
    ["a row with a pending delete is skipped", [note("deleted-offline", 9, true)], []],
  ])("%s", (_case, rows, put) => {
    const merge = mergeNoteRows(local, rows, new Set(["deleted-offline"]));
    expect(merge.put.map((n) => n.id)).toEqual(put);
  });

  it("removes synced notes the answer no longer holds, but only for a non-empty answer", () => {
    const merge = mergeNoteRows(local, [note("same", 2, true)], new Set());
    expect(merge.remove.sort()).toEqual(["older-row", "vanished"]);
    expect(mergeNoteRows(local, [], new Set()).remove).toEqual([]);
  });
});
