// The board view's rules: which cards a column shows and in what order, the writes of a drop,
// the filters and their count, and the duration texts of the metrics.
import { describe, expect, it } from "vitest";
import type { BoardColumn, Task } from "../../../store";
import {
  INITIAL_FILTERS,
  activeFilterCount,
  cardsByColumn,
  dropOnCardWrites,
  filterTasks,
  formatHours,
  nextAiFilter,
  sameItems,
} from "./boardView";

const at = new Date("2026-12-10T12:00:00");
const col = (id: string, title: string, position: number): BoardColumn =>
  ({ id, board_id: "b", title, position, color: "#000", is_done_column: false }) as BoardColumn;
const task = (id: string, extra: Partial<Task> = {}): Task =>
  ({
    id,
    title: id,
    status: "todo",
    priority: "medium",
    created_at: at,
    synced: true,
    ...extra,
  }) as Task;

const backlog = col("back", "Backlog", 0);
const todo = col("todo", "To Do", 1);
const review = col("rev", "Review", 2);

describe("cards of a column", () => {
  it("shows a task without column in every matching column, ordered by position", () => {
    const cards = cardsByColumn(
      [
        task("loose"),
        task("b", { column_id: "todo", board_position: 2 }),
        task("a", { column_id: "todo" }),
      ],
      [backlog, todo, review],
    );
    expect(cards.get("back")!.map((t) => t.id)).toEqual(["loose"]);
    expect(cards.get("todo")!.map((t) => t.id)).toEqual(["loose", "a", "b"]);
    expect(cards.get("rev")).toEqual([]);
  });
});

describe("drop on a card", () => {
  it("renumbers the column in the new order, writing the dragged card and moved ones only", () => {
    const list = ["a", "b", "c", "d"].map((id, i) =>
      task(id, { column_id: "rev", board_position: i }),
    );
    expect(dropOnCardWrites(list[0], list[2], review, list)).toEqual([
      { id: "a", changes: { board_position: 2, column_id: "rev", status: "todo" } },
      { id: "b", changes: { board_position: 0 } },
      { id: "c", changes: { board_position: 1 } },
    ]);
  });

  it("brings a card from another column in at the target's place with the column's status", () => {
    const inProgress = col("prog", "En cours", 3);
    const list = ["a", "b"].map((id, i) => task(id, { column_id: "prog", board_position: i }));
    const dragged = task("x", { column_id: "back", board_position: 0 });
    expect(dropOnCardWrites(dragged, list[1], inProgress, list)).toEqual([
      { id: "x", changes: { board_position: 1, column_id: "prog", status: "in-progress" } },
      { id: "b", changes: { board_position: 2 } },
    ]);
  });
});

describe("same items", () => {
  const [a, b] = [task("a"), task("b")];
  it.each([
    ["the same list", [a, b], [a, b], true],
    ["a copy holding the same records", [a, b], [...[a, b]], true],
    ["a record replaced by an equal copy", [a, b], [a, { ...b }], false],
    ["another order", [a, b], [b, a], false],
    ["one more", [a], [a, b], false],
  ])("%s", (_, one, other, same) => {
    expect(sameItems(one, other)).toBe(same);
  });
});

describe("filters", () => {
  const now = new Date("2026-12-16T12:00:00");
  const tasks = [
    task("ai", { ai_generated: true, priority: "high", tags: ["x"] }),
    task("late", { due_date: new Date("2026-12-01"), description: "Needle here" }),
    task("late-done", { due_date: new Date("2026-12-01"), status: "done" }),
  ];
  const ids = (filters: Partial<typeof INITIAL_FILTERS>) =>
    filterTasks(tasks, { ...INITIAL_FILTERS, ...filters }, now).map((t) => t.id);

  it.each([
    [{ search: "NEEDLE" }, ["late"], 1],
    [{ priorities: ["high", "low"] as Task["priority"][] }, ["ai"], 2],
    [{ aiGenerated: true }, ["ai"], 1],
    [{ aiGenerated: false }, ["late", "late-done"], 1],
    [{ overdue: true }, ["late"], 1],
    [{ tags: ["x"] }, ["ai"], 1],
  ])("%o shows %o and counts %i", (filters, shown, count) => {
    expect(ids(filters)).toEqual(shown);
    expect(activeFilterCount({ ...INITIAL_FILTERS, ...filters })).toBe(count);
  });

  it("cycles the AI filter any → AI only → non-AI only → any", () => {
    expect([nextAiFilter(null), nextAiFilter(true), nextAiFilter(false)]).toEqual([
      true,
      false,
      null,
    ]);
  });
});

it.each([
  [null, "N/A"],
  [0.5, "30min"],
  [5, "5.0h"],
  [36, "1.5j"],
])("formats %s hours as %s", (hours, text) => {
  expect(formatHours(hours)).toBe(text);
});
