// The text exports of a board (JSON, CSV, Markdown) and the exported file's name, built from the
// board, its columns in position order and the tasks that carry the board's id.
import Papa from "papaparse";
import { format } from "date-fns";
import { byPosition, wipLimitOf, type Board, type BoardColumn, type Task } from "../../../store";

export type ExportFormat = "image" | "pdf" | "json" | "csv" | "markdown";

export const EXTENSION: Record<ExportFormat, string> = {
  image: "png",
  pdf: "pdf",
  json: "json",
  csv: "csv",
  markdown: "md",
};

/** "my  big board" at 2026-12-16 23:05:09 → "my-big-board-2026-12-16-230509.csv" */
export function exportFileName(title: string, fmt: ExportFormat, now = new Date()): string {
  const stem = title.toLowerCase().replace(/\s+/g, "-");
  return `${stem}-${format(now, "yyyy-MM-dd-HHmmss")}.${EXTENSION[fmt]}`;
}

/** The tasks an export holds: those carrying the board's id (not those shown for lack of one). */
export const exportedTasks = (board: Board, tasks: readonly Task[]) =>
  tasks.filter((task) => task.board_id === board.id && !task.deleted_at);

type Row = Record<string, unknown>;

/** The record with only the named fields that have a value, dates as ISO text. */
function pick<T extends object>(record: T, fields: readonly (keyof T)[]): Row {
  const out: Row = {};
  for (const field of fields) {
    const value = record[field];
    if (value === undefined || value === null) continue;
    out[field as string] = value instanceof Date ? value.toISOString() : value;
  }
  return out;
}

export function boardJson(
  board: Board,
  columns: readonly BoardColumn[],
  tasks: readonly Task[],
  now = new Date(),
): string {
  const document = {
    board: pick(board, [
      "id",
      "title",
      "description",
      "color",
      "template_type",
      "is_default",
      "created_at",
      "updated_at",
    ]),
    columns: byPosition(columns).map((col) =>
      pick(col, ["id", "title", "color", "position", "wip_limit", "is_done_column"]),
    ),
    tasks: tasks.map((task) =>
      pick(task, [
        "id",
        "title",
        "description",
        "status",
        "priority",
        "tags",
        "due_date",
        "completed_at",
        "created_at",
        "updated_at",
      ]),
    ),
    exported_at: now.toISOString(),
    version: "1.0",
  };
  return JSON.stringify(document, null, 2);
}

export const CSV_HEADER = [
  "Title",
  "Description",
  "Status",
  "Priority",
  "Tags",
  "Due Date",
  "Completed",
  "Created At",
];

const dateTime = (date?: Date | null) => (date ? format(date, "yyyy-MM-dd HH:mm:ss") : "");

/** The column named like the status (case aside), else the status itself. */
const statusColumnTitle = (task: Task, columns: readonly BoardColumn[]) =>
  columns.find((col) => col.title.toLowerCase() === task.status.toLowerCase())?.title ??
  task.status;

export function boardCsv(columns: readonly BoardColumn[], tasks: readonly Task[]): string {
  const header = CSV_HEADER.join(",");
  const rows = tasks.map((task) => [
    task.title,
    task.description ?? "",
    statusColumnTitle(task, columns),
    task.priority ?? "",
    (task.tags ?? []).join(", "),
    dateTime(task.due_date),
    task.completed_at ? "Yes" : "No",
    dateTime(task.created_at),
  ]);
  // Title, description, status and tags are always quoted; the other fields only when needed.
  const quoted = [true, true, true, false, true, false, false, false];
  const body = Papa.unparse(rows, { quotes: quoted, newline: "\n", header: false });
  return body ? `${header}\n${body}` : header;
}

export function boardMarkdown(
  board: Board,
  columns: readonly BoardColumn[],
  tasks: readonly Task[],
  now = new Date(),
): string {
  const day = (date: Date) => date.toLocaleDateString();
  const lines = [`# ${board.title}`];
  if (board.description) lines.push(board.description);
  lines.push(`**Created:** ${day(board.created_at)}`, `**Last Updated:** ${day(board.updated_at)}`);
  lines.push("---");
  for (const col of byPosition(columns)) {
    const listed = tasks.filter((task) => task.status.toLowerCase() === col.title.toLowerCase());
    const limit = wipLimitOf(col);
    lines.push(`## ${col.title}${limit ? ` (WIP: ${listed.length}/${limit})` : ""}`);
    if (listed.length === 0) lines.push("*No tasks*");
    for (const task of listed) {
      lines.push(`### ${task.completed_at ? "✅" : "⬜"} ${task.title}`);
      if (task.description) lines.push(task.description);
      lines.push(`- **Priority:** ${task.priority || "None"}`);
      if (task.tags?.length) lines.push(`- **Tags:** ${task.tags.join(", ")}`);
      if (task.due_date) lines.push(`- **Due Date:** ${day(task.due_date)}`);
      lines.push("");
    }
  }
  lines.push("---", `*Exported from Orvanta on ${day(now)}*`);
  return lines.join("\n");
}
