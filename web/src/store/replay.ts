// Replay of one kind for the manual synchronisation: its queued entries (when the kind has a
// queue), then every record of the signed-in account still flagged unsynced and no longer queued
// (a change whose entry was dropped, or a kind replayed by flag only). Both go through the kind's
// own push (push.ts), so a replayed write is the same write as the online one.
import type { EntityKind, Mirrored } from "./entities/kind";
import { pushOne, sendBatch } from "./push";
import { db } from "./db";
import { pendingEntries, replayQueue, type LocalStep } from "./syncQueue";
import type { SyncEntry, SyncOperation } from "./records";

/** Most queued entries sent in one request. */
export const REPLAY_BATCH = 500;

/**
 * Stores what the backend accepted, unless a local record moved on meanwhile: then it only learns
 * the backend's version its next change is based on. A delete updates only the flag and stamps,
 * as its entry may carry no more than the id.
 */
export async function storeAccepted<R extends Mirrored>(
  kind: EntityKind<R>,
  pushed: readonly R[],
  stored: readonly R[],
  operation: SyncOperation,
): Promise<void> {
  await db.transaction("rw", kind.table, async () => {
    const current = await kind.table.bulkGet(pushed.map((record) => record.id));
    const puts: R[] = [];
    for (const [i, record] of pushed.entries()) {
      const mine = current[i];
      const accepted = stored[i];
      if (mine && (mine.version ?? 0) > (record.version ?? 0)) {
        puts.push({ ...mine, remote_version: accepted.remote_version });
      } else if (operation !== "delete") {
        puts.push(accepted);
      } else if (mine) {
        const { synced, version, remote_version, deleted_at } = accepted;
        puts.push({ ...mine, synced, version, remote_version, deleted_at });
      }
    }
    await kind.table.bulkPut(puts);
  });
}

/** The backend version a queued update was based on: one below the version it made locally. */
function entryBase(entry: SyncEntry): number | undefined {
  const version = entry.data.version;
  return entry.operation === "update" && typeof version === "number" ? version - 1 : undefined;
}

/** Sends queued entries of one kind; storing what the backend accepted is left as the local step. */
async function sendEntries<R extends Mirrored>(
  kind: EntityKind<R>,
  entries: SyncEntry[],
): Promise<LocalStep> {
  const operation = entries[0].operation;
  const outgoing = entries.map((entry) => ({
    record: entry.data as unknown as R,
    baseVersion: entryBase(entry),
  }));
  if (outgoing.length === 1) {
    const stored = await pushOne(kind, operation, outgoing[0]);
    return () => storeAccepted(kind, [outgoing[0].record], [stored], operation);
  }
  const records = outgoing.map((o) => o.record);
  const stored = await sendBatch(kind, operation, outgoing);
  return async () => {
    await storeAccepted(kind, records, stored, operation);
    await kind.afterPush?.(records, operation);
  };
}

export async function replayKind<R extends Mirrored>(
  kind: EntityKind<R>,
  userId: string,
): Promise<void> {
  if (kind.replay.queue) {
    await replayQueue(kind.entityType, (entries) => sendEntries(kind, entries), {
      userId,
      batchSize: REPLAY_BATCH,
      // The record keeps its change and its flag, so the flag replay below sends it again.
      onDrop: async (entry) => {
        await kind.table.update(entry.entity_id, { synced: false } as never);
      },
    });
  }
  const queued = new Set((await pendingEntries(kind.entityType, userId)).map((e) => e.entity_id));
  const flagged = await kind.table
    .filter((r) => r.synced === false && r.user_id === userId && !queued.has(r.id))
    .toArray();
  for (const record of flagged) {
    const operation: SyncOperation = record.deleted_at ? "delete" : "update";
    try {
      const stored = await pushOne(kind, operation, {
        record,
        baseVersion: record.remote_version,
      });
      await storeAccepted(kind, [record], [stored], operation);
      if (kind.replay.dropEntriesOnFlagPush) {
        await db.syncQueue
          .where("entity_id")
          .equals(record.id)
          .filter((entry) => entry.entity_type === kind.entityType)
          .delete();
      }
    } catch (error) {
      console.warn(`[Sync] ${kind.entityType} ${record.id} left for the next run:`, error);
    }
  }
}
