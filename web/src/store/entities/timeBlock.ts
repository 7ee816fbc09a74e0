// Time blocks: local table `time_blocks`, backend table `timeblocks` (nothing sealed, so read from
// itself), sync entries "timeblock". Written remote first; the queue replay and the flag replay
// both send them.
import { db } from "../db";
import { prepareForSupabase, withDates } from "../mapping";
import type { TimeBlock } from "../tables";
import { takesRowUnlessPending, type EntityKind, type Row } from "./kind";

export const TIMEBLOCK_ENTITY_TYPE = "timeblock";
export const DEFAULT_TIME_BLOCK_COLOR = "#3b82f6";

/** A `timeblocks` row as a local block (synced). */
export function timeBlockFromRow(row: Row): TimeBlock {
  const block = withDates(
    row,
    ["start_time", "end_time", "created_at", "updated_at"],
    ["recurrence_end_date", "deleted_at"],
  );
  block.version = (row.version as number | null) ?? 1;
  return block as unknown as TimeBlock;
}

export const timeBlockKind: EntityKind<TimeBlock> = {
  entityType: TIMEBLOCK_ENTITY_TYPE,
  table: db.time_blocks,
  remoteTable: "timeblocks",
  readView: "timeblocks",
  returning: "*",
  pullOrder: { column: "created_at", ascending: true },
  writeVariant: "remoteFirst",
  fromRow: timeBlockFromRow,
  toRow: (block) => prepareForSupabase(block),
  takesRow: takesRowUnlessPending,
  replay: { queue: true },
  label: (block) =>
    typeof block.title === "string" && block.title ? block.title : String(block.id),
};
