// The text exports of a board: the file name, a CSV that parses back to the same tasks, the JSON
// document, and the Markdown's columns (tasks listed under the column named like their status).
import Papa from "papaparse";
import { describe, expect, it } from "vitest";
import type { Board, BoardColumn, Task } from "../../../store";
import { boardCsv, boardJson, boardMarkdown, exportFileName, exportedTasks } from "./exportFormats";

const at = new Date(2026, 11, 16, 9, 5, 7);
const board: Board = {
  id: "b",
  user_id: "u",
  title: "Sprint  board\tQ4",
  color: "#6366f1",
  is_default: true,
  template_type: "kanban",
  created_at: at,
  updated_at: at,
  version: 1,
  synced: true,
};
const col = (id: string, title: string, position: number, wip?: number): BoardColumn => ({
  id,
  board_id: "b",
  user_id: "u",
  title,
  position,
  color: "#000000",
  wip_limit: wip,
  is_done_column: false,
  created_at: at,
  updated_at: at,
  version: 1,
  synced: true,
});
const task = (id: string, title: string, extra: Partial<Task> = {}): Task =>
  ({
    id,
    user_id: "u",
    title,
    status: "todo",
    priority: "high",
    board_id: "b",
    tags: [],
    created_at: at,
    updated_at: at,
    version: 1,
    synced: true,
    ...extra,
  }) as Task;

const columns = [col("d", "done", 1, 1), col("t", "todo", 0), col("p", "Review", 2)];
const tasks = [
  task("1", 'Say "hi", then\nleave', { description: "a, b", tags: ["x", "y"] }),
  task("2", "Ship", { status: "done", completed_at: at, priority: "low" }),
  task("3", "Elsewhere", { board_id: null }),
];

describe("board export", () => {
  it("names the file after the board with single hyphens and the time", () => {
    expect(exportFileName(board.title, "markdown", at)).toBe(
      "sprint-board-q4-2026-12-16-090507.md",
    );
  });

  it("leaves out tasks shown on the default board without its id", () => {
    expect(exportedTasks(board, tasks).map((t) => t.id)).toEqual(["1", "2"]);
  });

  it("writes a CSV that parses back to the same tasks", () => {
    const csv = boardCsv(columns, exportedTasks(board, tasks));
    expect(csv.split("\n")[0]).toBe(
      "Title,Description,Status,Priority,Tags,Due Date,Completed,Created At",
    );
    expect(csv).toContain('"Say ""hi"", then\nleave"');
    const parsed = Papa.parse<string[]>(csv, { skipEmptyLines: true }).data;
    expect(parsed.slice(1).map((r) => r.slice(0, 7))).toEqual([
      ['Say "hi", then\nleave', "a, b", "todo", "high", "x, y", "", "No"],
      ["Ship", "", "done", "low", "", "", "Yes"],
    ]);
  });

  it("holds board, columns in order and tasks in the JSON, without absent values", () => {
    const doc = JSON.parse(boardJson(board, columns, exportedTasks(board, tasks), at));
    expect(doc.version).toBe("1.0");
    expect(doc.board).toMatchObject({
      id: "b",
      template_type: "kanban",
      created_at: at.toISOString(),
    });
    expect(doc.columns.map((c: BoardColumn) => c.title)).toEqual(["todo", "done", "Review"]);
    expect(doc.tasks[1]).toMatchObject({ id: "2", completed_at: at.toISOString() });
    expect("description" in doc.tasks[1]).toBe(false);
  });

  it("lists every column and each task under the column named like its status", () => {
    const md = boardMarkdown(board, columns, exportedTasks(board, tasks), at).split("\n");
    expect(md[0]).toBe("# Sprint  board\tQ4");
    const at_ = (line: string) => md.indexOf(line);
    expect(at_("## todo")).toBeLessThan(at_('### ⬜ Say "hi", then'));
    expect(at_("## done (WIP: 1/1)")).toBeLessThan(at_("### ✅ Ship"));
    expect(md[at_("## Review") + 1]).toBe("*No tasks*");
    expect(md).toContain("- **Tags:** x, y");
    expect(md).toContain("- **Priority:** low");
    expect(md.at(-1)).toMatch(/^\*Exported from Orvanta on .+\*$/);
  });
});
