// The account the local records are shown, pulled and replayed for. Local tables hold every
// account that signed in on this machine (an account's unsent changes wait for its next sign-in),
// so the stores filter by `user_id` and empty their state whenever the signed-in account changes.
import type { SupabaseClient } from "@supabase/supabase-js";
import type { Table } from "dexie";

type Listener = (userId: string | null) => void;

const listeners = new Set<Listener>();
let current: string | null | undefined;

/** The signed-in account's id as the backend client last reported it (undefined: not yet known). */
export function accountId(): string | null | undefined {
  return current;
}

/** Calls `listener` whenever the signed-in account changes (sign-out included); returns the undo. */
export function onAccountChange(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Follows the client's auth state; installed once, where the client is created. */
export function watchAccount(client: SupabaseClient): void {
  client.auth.onAuthStateChange((_event, session) => {
    const next = session?.user?.id ?? null;
    if (next === current) return;
    const known = current !== undefined;
    current = next;
    // The first report only tells who was signed in when the page opened: nothing to reset.
    if (known) for (const listener of listeners) listener(next);
  });
}

/** Keeps the records of one account. */
export function ofAccount<R extends { user_id?: string }>(records: R[], userId: string): R[] {
  return records.filter((record) => record.user_id === userId);
}

/** Rows read per step by `recordsOf`: each step is one short task, so the page stays responsive. */
export const READ_CHUNK = 2_000;

/**
 * The account's records of a table, read in primary-key chunks: one read of ten thousand records
 * would hold the main thread for the whole decode.
 */
export async function recordsOf<R extends { id: string; user_id?: string }>(
  table: Table<R, string>,
  userId: string,
): Promise<R[]> {
  const mine: R[] = [];
  for (let after: string | undefined; ;) {
    const range = after === undefined ? table.toCollection() : table.where(":id").above(after);
    const chunk = await range.limit(READ_CHUNK).toArray();
    mine.push(...ofAccount(chunk, userId));
    if (chunk.length < READ_CHUNK) return mine;
    after = chunk[chunk.length - 1].id;
  }
}
