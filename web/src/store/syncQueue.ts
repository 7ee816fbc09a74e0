// The queue of writes owed to the backend, kept in the local table `syncQueue` of OrvantaDB, and
// the two replay shapes that drain it: the queue replay (tasks, notes; oldest entry first, dropped
// after its fourth failure with a toast) and the flag-based replay (records whose `synced` is false).
import { toast } from "sonner";
import type { Table } from "dexie";
import { db } from "./db";
import type { SyncEntry, SyncOperation } from "./records";

/** A failing entry is tried this many times in all before it is dropped. */
export const MAX_REPLAY_ATTEMPTS = 4;

/** Appends an entry; `data` keeps dates as dates (it is prepared only when replayed). */
export async function enqueue(
  entityType: string,
  operation: SyncOperation,
  data: { id: string } & Record<string, unknown>,
): Promise<number> {
  return db.syncQueue.add({
    entity_type: entityType,
    entity_id: data.id,
    operation,
    data,
    timestamp: new Date(),
    retry_count: 0,
  });
}

/** Entries of one kind in queue order (ascending id). */
export function pendingEntries(entityType: string): Promise<SyncEntry[]> {
  return db.syncQueue.where("entity_type").equals(entityType).toArray();
}

export function dropToastText(entry: SyncEntry): string {
  const title = entry.data?.title;
  const name = typeof title === "string" && title !== "" ? title : entry.entity_id;
  return `Synchronisation échouée — Les modifications de "${name}" n'ont pas pu être sauvegardées.`;
}

export interface ReplayOutcome {
  sent: number;
  failed: number;
  dropped: number;
}

/**
 * Sends every queued entry of one kind, one after the other, oldest first. A sent entry leaves the
 * queue; a failed one has its retry count raised, or is dropped with the error toast once it has
 * failed MAX_REPLAY_ATTEMPTS times. The record itself keeps its local change either way.
 */
export async function replayQueue(
  entityType: string,
  send: (entry: SyncEntry) => Promise<void>,
): Promise<ReplayOutcome> {
  const outcome: ReplayOutcome = { sent: 0, failed: 0, dropped: 0 };
  for (const entry of await pendingEntries(entityType)) {
    try {
      await send(entry);
      await db.syncQueue.delete(entry.id!);
      outcome.sent++;
    } catch (error) {
      console.warn(`[Sync] ${entityType} ${entry.operation} ${entry.entity_id} failed:`, error);
      outcome.failed++;
      if (entry.retry_count + 1 >= MAX_REPLAY_ATTEMPTS) {
        await db.syncQueue.delete(entry.id!);
        outcome.dropped++;
        toast.error(dropToastText(entry));
      } else {
        await db.syncQueue.update(entry.id!, { retry_count: entry.retry_count + 1 });
      }
    }
  }
  return outcome;
}

interface Flagged {
  id: string;
  synced: boolean;
  version?: number;
  updated_at?: Date;
  deleted_at?: Date | null;
}

/** True when `current` is still the state that was pushed (no local change since). */
export function sameLocalState(pushed: Flagged, current: Flagged | undefined): boolean {
  return (
    current !== undefined &&
    current.version === pushed.version &&
    current.updated_at?.getTime() === pushed.updated_at?.getTime() &&
    Boolean(current.deleted_at) === Boolean(pushed.deleted_at)
  );
}

/** Marks the record synced unless it changed locally while its push was on the way. */
export async function markSyncedIfUnchanged<R extends Flagged>(
  table: Table<R, string>,
  pushed: R,
): Promise<boolean> {
  return table.db.transaction("rw", table, async () => {
    if (!sameLocalState(pushed, await table.get(pushed.id))) return false;
    await table.update(pushed.id, { synced: true } as never);
    return true;
  });
}

export interface FlaggedPush<R extends Flagged> {
  /** Sends only `deleted_at` of a soft-deleted record. */
  pushDeletion(record: R): Promise<void>;
  /** Upserts the record (and whatever travels with it, e.g. a folder's links). */
  pushRecord(record: R): Promise<void>;
}

/**
 * Flag-based replay: every local record whose `synced` is false is pushed, one after the other, and
 * marked synced on success. A failure leaves that record for the next run; there is no retry count.
 */
export async function replayFlagged<R extends Flagged>(
  table: Table<R, string>,
  push: FlaggedPush<R>,
): Promise<number> {
  // Booleans are not indexable in IndexedDB, so the selection scans and filters.
  const pending = await table.filter((record) => record.synced === false).toArray();
  let pushed = 0;
  for (const record of pending) {
    try {
      if (record.deleted_at) await push.pushDeletion(record);
      else await push.pushRecord(record);
      if (await markSyncedIfUnchanged(table, record)) pushed++;
    } catch (error) {
      console.warn(`[Sync] ${table.name} ${record.id} left for the next run:`, error);
    }
  }
  return pushed;
}
