// Brings backend rows of one kind into the local database, page by page, under the kind's merge
// rule (entities/<kind>.ts `takesRow`): a local record holding a change the backend does not have
// yet is never overwritten; its queued entry or flag brings the backend up to date first.
import { db } from "./db";
import { getSupabase } from "./supabase";
import { forEachPage } from "./remote";
import type { EntityKind, Mirrored, Row } from "./entities/kind";

/** Ids of the kind's records whose delete is still queued. */
export async function pendingDeletes(entityType: string): Promise<Set<string>> {
  const entries = await db.syncQueue
    .where("[entity_type+operation]")
    .equals([entityType, "delete"])
    .toArray();
  return new Set(entries.map((entry) => entry.entity_id));
}

/** One page of the account's rows of a kind, in the kind's stable order. */
function rowsPage(kind: EntityKind, userId: string, live: boolean, from: number, to: number) {
  let query = getSupabase().from(kind.readView).select("*").eq("user_id", userId);
  if (live) query = query.is("deleted_at", null);
  const { column, ascending } = kind.pullOrder;
  return query.order(column, { ascending }).order("id", { ascending: true }).range(from, to);
}

/**
 * Rows stored per transaction. A transaction issues all its writes in one main-thread task (each
 * record is cloned there), so a thousand-row page in one go blocks the page for a few hundred
 * milliseconds; chunks of this size keep every task short at the same total cost.
 */
export const MERGE_CHUNK = 250;

/** Stores the rows the merge rule takes; returns how many it stored. */
export async function mergeRows<R extends Mirrored>(
  kind: EntityKind<R>,
  rows: readonly R[],
  pendingDelete: ReadonlySet<string>,
): Promise<number> {
  let stored = 0;
  for (let start = 0; start < rows.length; start += MERGE_CHUNK) {
    const chunk = rows.slice(start, start + MERGE_CHUNK);
    stored += await db.transaction("rw", kind.table, async () => {
      const local = await kind.table.bulkGet(chunk.map((row) => row.id));
      const taken = chunk.filter((row, i) =>
        kind.takesRow(local[i], row, pendingDelete.has(row.id)),
      );
      await kind.table.bulkPut(taken);
      return taken.length;
    });
  }
  return stored;
}

/**
 * Pulls the account's rows of one kind: live ones for the manual synchronisation, all of them
 * (soft-deleted included) for a fetch. Pages are stored while the next one is read.
 */
export async function pullKind<R extends Mirrored>(
  kind: EntityKind<R>,
  userId: string,
  live = true,
): Promise<void> {
  const pending = await pendingDeletes(kind.entityType);
  await forEachPage<Row>(
    (from, to) => rowsPage(kind as unknown as EntityKind, userId, live, from, to),
    async (rows) => void (await mergeRows(kind, rows.map(kind.fromRow), pending)),
  );
}
