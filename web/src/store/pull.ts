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

/** Stores the rows the merge rule takes; returns how many it stored. */
export async function mergeRows<R extends Mirrored>(
  kind: EntityKind<R>,
  rows: readonly R[],
  pendingDelete: ReadonlySet<string>,
): Promise<number> {
  return db.transaction("rw", kind.table, async () => {
    const local = await kind.table.bulkGet(rows.map((row) => row.id));
    const taken = rows.filter((row, i) => kind.takesRow(local[i], row, pendingDelete.has(row.id)));
    await kind.table.bulkPut(taken);
    return taken.length;
  });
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
