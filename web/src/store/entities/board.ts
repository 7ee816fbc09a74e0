// Boards and their columns: local tables `boards` / `board_columns`, backend tables of the same
// names (nothing sealed, so read from themselves), sync entries "board" / "board_column". Both are
// written locally, queued always and replayed at once by the board store.
import { db } from "../db";
import { prepareForSupabase } from "../mapping";
import type { Board, BoardColumn } from "../tables";
import { takesRowUnlessPending, type EntityKind, type Row } from "./kind";

export const BOARD_ENTITY_TYPE = "board";
export const COLUMN_ENTITY_TYPE = "board_column";

const date = (value: unknown) => new Date(value as string);

/** A backend row as a local record: dates as dates, `synced` true, the row's version remembered. */
function fromRow<R extends Board | BoardColumn>(row: Row): R {
  const version = (row.version as number | null) ?? 1;
  const record: Row = {
    ...row,
    version,
    remote_version: version,
    created_at: date(row.created_at),
    updated_at: date(row.updated_at),
    synced: true,
  };
  delete record.base_version;
  if (row.deleted_at) record.deleted_at = date(row.deleted_at);
  else delete record.deleted_at;
  return record as unknown as R;
}

const titled = (record: Row) =>
  typeof record.title === "string" && record.title ? record.title : String(record.id);

const common = {
  returning: "*",
  pullOrder: { column: "created_at", ascending: true },
  writeVariant: "queueAndReplay",
  toRow: (record: Board | BoardColumn) => prepareForSupabase(record),
  takesRow: takesRowUnlessPending,
  replay: { queue: true },
  label: titled,
} as const;

export const boardKind: EntityKind<Board> = {
  ...common,
  entityType: BOARD_ENTITY_TYPE,
  table: db.boards,
  remoteTable: "boards",
  readView: "boards",
  fromRow: (row) => fromRow<Board>(row),
};

export const columnKind: EntityKind<BoardColumn> = {
  ...common,
  entityType: COLUMN_ENTITY_TYPE,
  table: db.board_columns,
  remoteTable: "board_columns",
  readView: "board_columns",
  fromRow: (row) => fromRow<BoardColumn>(row),
};
