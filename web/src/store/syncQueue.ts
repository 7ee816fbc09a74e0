// The queue of writes owed to the backend, kept in the local table `syncQueue` of OrvantaDB, and
// the two replay shapes that drain it: the queue replay (oldest entry first, dropped after its
// fourth refusal with a toast) and the flag-based replay (records whose `synced` is false).
import { toast } from "sonner";
import type { Table } from "dexie";
import { db } from "./db";
import type { SyncEntry, SyncOperation } from "./records";
import { isStaleWrite, refusedForGood } from "./remote";

/** A failing entry is tried this many times in all before it is dropped. */
export const MAX_REPLAY_ATTEMPTS = 4;

/** Appends an entry; `data` keeps dates as dates (it is prepared only when replayed). */
export async function enqueue(
  entityType: string,
  operation: SyncOperation,
  data: { id: string } & Record<string, unknown>,
  userId: unknown = data.user_id,
): Promise<number> {
  const entry: SyncEntry = {
    entity_type: entityType,
    entity_id: data.id,
    operation,
    data,
    timestamp: new Date(),
    retry_count: 0,
  };
  if (typeof userId === "string") entry.user_id = userId;
  return db.syncQueue.add(entry);
}

/** Entries of one kind in queue order (ascending id); with `userId`, that account's only. */
export async function pendingEntries(entityType: string, userId?: string): Promise<SyncEntry[]> {
  const entries = await db.syncQueue.where("entity_type").equals(entityType).toArray();
  return userId ? entries.filter((e) => !e.user_id || e.user_id === userId) : entries;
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

export interface QueueReplayOptions {
  /** Only this account's entries are sent (entries of other accounts stay queued). */
  userId?: string;
  /** Most entries sent in one request. */
  batchSize?: number;
  /** Called for an entry dropped after its last attempt. */
  onDrop?(entry: SyncEntry): Promise<void>;
}

/** Runs of consecutive entries of one operation, each record at most once per run. */
export function batches(entries: readonly SyncEntry[], size: number): SyncEntry[][] {
  const out: SyncEntry[][] = [];
  let run: SyncEntry[] = [];
  let ids = new Set<string>();
  for (const entry of entries) {
    const fits =
      run.length < size && run[0]?.operation === entry.operation && !ids.has(entry.entity_id);
    if (!fits && run.length > 0) {
      out.push(run);
      run = [];
      ids = new Set();
    }
    run.push(entry);
    ids.add(entry.entity_id);
  }
  if (run.length > 0) out.push(run);
  return out;
}

class Unreachable extends Error {}

/**
 * What a send leaves to do locally once the backend has accepted its entries (storing the accepted
 * rows); it may run while the next batch is on the wire.
 */
export type LocalStep = () => Promise<void>;

/**
 * Removes sent entries: one range delete per run of consecutive ids, several times cheaper in
 * IndexedDB than deleting key by key (entries of a batch are mostly consecutive).
 */
async function removeEntries(entries: readonly SyncEntry[]): Promise<void> {
  const ids = entries.map((entry) => entry.id!).sort((a, b) => a - b);
  await db.transaction("rw", db.syncQueue, async () => {
    let first = 0;
    for (let i = 1; i <= ids.length; i++) {
      if (i < ids.length && ids[i] === ids[i - 1] + 1) continue;
      await db.syncQueue
        .where(":id")
        .between(ids[first], ids[i - 1], true, true)
        .delete();
      first = i;
    }
  });
}

/**
 * Sends the queued entries of one kind, oldest first, consecutive entries of one operation in
 * one request. A refused batch is sent again one entry at a time, so counts stay per entry. An
 * entry counts a failure only when the backend refused it for good (`refusedForGood`); it is
 * dropped with the error toast at its MAX_REPLAY_ATTEMPTS-th. Any other failure (no network, a
 * 5xx, an expired session) ends the run and leaves the rest queued as it was. The record itself
 * keeps its local change either way. A batch's local step and the removal of its entries run
 * while the next batch is sent, in queue order.
 */
export async function replayQueue(
  entityType: string,
  send: (entries: SyncEntry[]) => Promise<LocalStep | void>,
  options: QueueReplayOptions = {},
): Promise<ReplayOutcome> {
  const outcome: ReplayOutcome = { sent: 0, failed: 0, dropped: 0 };
  const entries = await pendingEntries(entityType, options.userId);
  const sendOne = async (entry: SyncEntry) => {
    try {
      const local = await send([entry]);
      await local?.();
      await db.syncQueue.delete(entry.id!);
      outcome.sent++;
    } catch (error) {
      console.warn(`[Sync] ${entityType} ${entry.operation} ${entry.entity_id} failed:`, error);
      if (!refusedForGood(error)) throw new Unreachable();
      outcome.failed++;
      if (entry.retry_count + 1 >= MAX_REPLAY_ATTEMPTS) {
        await db.syncQueue.delete(entry.id!);
        outcome.dropped++;
        await options.onDrop?.(entry);
        toast.error(dropToastText(entry));
      } else {
        await db.syncQueue.update(entry.id!, { retry_count: entry.retry_count + 1 });
      }
    }
  };
  let settled: Promise<void> = Promise.resolve();
  try {
    for (const batch of batches(entries, options.batchSize ?? 1)) {
      if (batch.length === 1) {
        await settled;
        await sendOne(batch[0]);
        continue;
      }
      try {
        const local = await send(batch);
        settled = settled.then(async () => {
          await local?.();
          await removeEntries(batch);
        });
        outcome.sent += batch.length;
      } catch (error) {
        if (!refusedForGood(error) && !isStaleWrite(error)) throw new Unreachable();
        await settled;
        for (const entry of batch) await sendOne(entry);
      }
    }
  } catch (error) {
    if (!(error instanceof Unreachable)) throw error;
  }
  await settled;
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
  only: (record: R) => boolean = () => true,
): Promise<number> {
  // Booleans are not indexable in IndexedDB, so the selection scans and filters.
  const pending = await table.filter((record) => record.synced === false && only(record)).toArray();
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
