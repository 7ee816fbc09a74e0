// The board rules as tables: which column shows a task, the status a column gives, the template
// columns, and the flow figures of a small board.
import { describe, expect, it } from "vitest";
import type { Task, TaskStatus } from "../records";
import type { BoardColumn } from "../tables";
import {
  BOARD_TEMPLATES,
  computeMetrics,
  impliedStatus,
  placeTask,
  statusMatchesColumn,
} from "./boardRules";

const at = new Date("2026-12-10T12:00:00");
const col = (id: string, title: string, position: number, extra: Partial<BoardColumn> = {}) =>
  ({
    id,
    board_id: "b",
    user_id: "u",
    title,
    position,
    color: "#000000",
    is_done_column: false,
    version: 1,
    created_at: at,
    updated_at: at,
    synced: true,
    ...extra,
  }) as BoardColumn;
const task = (id: string, status: TaskStatus, extra: Partial<Task> = {}) =>
  ({
    id,
    user_id: "u",
    title: id,
    status,
    priority: "medium",
    board_id: "b",
    created_at: at,
    updated_at: at,
    version: 1,
    synced: true,
    ...extra,
  }) as Task;

describe("placement by status keywords", () => {
  it.each([
    ["todo", "To Do", true],
    ["todo", "Backlog", true],
    ["todo", "À faire", true],
    ["todo", "Review", false],
    ["in-progress", "In Progress", true],
    ["in-progress", "En cours", true],
    ["done", "Done", true],
    ["done", "Terminé", true],
    ["done", "Finito", false],
    ["done", "Shipped", false],
  ] as const)("%s in %s: %s", (status, title, shown) => {
    expect(statusMatchesColumn(status, col("c", title, 0))).toBe(shown);
  });

  it("takes a done column for done tasks, the first match in position order, and column_id over all", () => {
    const columns = [
      col("todo", "To Do", 1),
      col("back", "Backlog", 0),
      col("ship", "Ship", 2, { is_done_column: true }),
    ];
    expect(placeTask(task("a", "todo"), columns)?.id).toBe("back");
    expect(placeTask(task("b", "done"), columns)?.id).toBe("ship");
    expect(placeTask(task("c", "in-progress"), columns)).toBeUndefined();
    expect(placeTask(task("d", "done", { column_id: "todo" }), columns)?.id).toBe("todo");
    expect(placeTask(task("e", "todo", { column_id: "gone" }), columns)).toBeUndefined();
  });
});

describe("implied status of a column", () => {
  it.each([
    [undefined, "todo"],
    [col("c", "Shipped", 0, { is_done_column: true }), "done"],
    [col("c", "Done", 0), "done"],
    [col("c", "Terminé", 0), "done"],
    [col("c", "C'est finit", 0), "done"],
    [col("c", "In Progress", 0), "in-progress"],
    [col("c", "En cours", 0), "in-progress"],
    [col("c", "Review", 0), "todo"],
    [col("c", "Backlog", 0), "todo"],
  ])("%o gives %s", (column, status) => {
    expect(impliedStatus(column)).toBe(status);
  });
});

describe("templates", () => {
  it("lists each template's columns with limits and one done column last", () => {
    const shape = (key: keyof typeof BOARD_TEMPLATES) =>
      BOARD_TEMPLATES[key].columns.map((c) => [c.title, c.wip_limit ?? null, c.is_done_column]);
    expect(shape("scrum")).toEqual([
      ["Backlog", null, false],
      ["To Do", 10, false],
      ["In Progress", 3, false],
      ["Review", 5, false],
      ["Done", null, true],
    ]);
    expect(shape("kanban")).toEqual([
      ["To Do", null, false],
      ["In Progress", 5, false],
      ["Done", null, true],
    ]);
    expect(shape("custom")).toEqual([
      ["To Do", null, false],
      ["Done", null, true],
    ]);
  });
});

describe("board metrics", () => {
  const now = new Date("2026-12-16T12:00:00");
  const hoursAfter = (date: Date, h: number) => new Date(date.getTime() + h * 3_600_000);
  const columns = [
    col("back", "Backlog", 0),
    col("todo", "To Do", 1, { wip_limit: 1 }),
    col("prog", "In Progress", 2, { wip_limit: 3 }),
    col("done", "Done", 3),
  ];
  const tasks = [
    task("t1", "todo"),
    task("t2", "todo", { column_id: "todo" }),
    task("t3", "todo", { column_id: "todo" }),
    ...["p1", "p2", "p3"].map((id) => task(id, "in-progress")),
    // done 10 hours after creation, 4 hours after entering its column, within the week
    task("d1", "done", {
      completed_at: hoursAfter(at, 10),
      moved_to_column_at: hoursAfter(at, 6),
    }),
    // done without a completion date: counts in the lead-time divisor only
    task("d2", "done"),
    // done long ago: outside the throughput week
    task("d3", "done", {
      created_at: new Date("2026-11-01T00:00:00"),
      completed_at: new Date("2026-11-01T20:00:00"),
    }),
    task("x", "todo", { column_id: "deleted-column" }),
  ];

  it("counts, averages and flags WIP overruns", () => {
    const metrics = computeMetrics(tasks, columns, now);
    expect(metrics).toMatchObject({
      totalTasks: 10,
      completedTasks: 3,
      inProgressTasks: 3,
      avgCycleTimeHours: 4,
      avgLeadTimeHours: 10,
      throughput: 1,
    });
    // a WIP limit of 3 with exactly 3 tasks is no violation
    expect(metrics.wipViolations).toEqual([
      { columnId: "todo", columnTitle: "To Do", color: "#000000", currentCount: 2, wipLimit: 1 },
    ]);
    expect(metrics.columnDistribution.map((c) => [c.columnId, c.taskCount])).toEqual([
      ["back", 1],
      ["todo", 2],
      ["prog", 3],
      ["done", 3],
    ]);
  });

  it("gives null averages without done tasks", () => {
    const metrics = computeMetrics([task("a", "todo")], columns, now);
    expect([metrics.avgCycleTimeHours, metrics.avgLeadTimeHours, metrics.throughput]).toEqual([
      null,
      null,
      0,
    ]);
  });
});
