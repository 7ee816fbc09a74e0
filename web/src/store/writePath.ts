// The five write paths of a mirrored record, composed from the same three steps (store locally and
// publish to the visible state; push to the backend; append a sync entry on failure or offline).
// A feature store describes its kind once as a `MirrorTarget` and names its variant per action:
//
//   writeRemoteFirst    remote, then local with the outcome as `synced` (tasks add/delete, folders,
//                       tags, reminders, time blocks, voice notes); a row returned by `push` (a
//                       read-back) is what gets stored
//   writeLocalFirst     local, then remote in the background, optionally awaited (notes; task
//                       updates with `keepNewerLocal: false`); `writeManyLocalFirst` does the
//                       same for several records at once (one local write, one publish, one
//                       request: a kanban drop renumbering a column)
//   writeQueueAndReplay local, queue always, then run the kind's replay (boards, board columns)
//   writeLocalThenFlag  local, then remote, then set `synced` (shares, comments, pomodoro, templates)
//
// Local writes always happen, so a remote failure never loses a change; the record keeps `synced`
// false and its entry waits in `syncQueue` (OrvantaDB) for a replay.
import type { Table } from "dexie";
import { enqueue, markSyncedIfUnchanged } from "./syncQueue";
import { isOnline } from "./platform";
import { isStaleWrite } from "./remote";
import type { SyncOperation } from "./records";

export type { Mirrored } from "./entities/kind";
import type { Mirrored } from "./entities/kind";

export interface MirrorTarget<R extends Mirrored> {
  /** `entity_type` of this kind's sync entries. */
  entityType: string;
  /** The local table (OrvantaDB) holding the records. */
  table: Table<R, string>;
  /** The remote write of one operation; returns the backend's row as a local record for read-backs. */
  push(record: R, operation: SyncOperation): Promise<R | void>;
  /** Mirrors a stored record into the store's visible state (a deleted one leaves it). */
  publish(record: R): void;
}

export interface WriteOptions {
  /** What the sync entry carries when not the whole record (e.g. a note delete: id + deleted_at). */
  queueData?: { id: string } & Record<string, unknown>;
  /** The account the entry belongs to when `queueData` does not name it. */
  queueUser?: string;
}

async function storeAndPublish<R extends Mirrored>(target: MirrorTarget<R>, record: R) {
  await target.table.put(record);
  target.publish(record);
}

function queue<R extends Mirrored>(
  target: MirrorTarget<R>,
  record: R,
  operation: SyncOperation,
  options: WriteOptions,
) {
  const data = options.queueData ?? ({ ...record } as { id: string } & Record<string, unknown>);
  return enqueue(target.entityType, operation, data, options.queueUser ?? data.user_id);
}

/** Remote first; the local copy is the read-back row, or the record flagged by the outcome. */
export async function writeRemoteFirst<R extends Mirrored>(
  target: MirrorTarget<R>,
  record: R,
  operation: SyncOperation,
  options: WriteOptions = {},
): Promise<R> {
  let stored: R | undefined;
  if (isOnline()) {
    try {
      stored = (await target.push(record, operation)) ?? { ...record, synced: true };
    } catch (error) {
      console.warn(`[Sync] ${target.entityType} ${operation} queued:`, error);
    }
  }
  await storeAndPublish(target, stored ?? record);
  if (!stored) await queue(target, record, operation, options);
  return stored ?? record;
}

export interface LocalFirstOptions extends WriteOptions {
  /** Wait for the remote write and rethrow its failure. */
  wait?: boolean;
  /** Keep the local record when its version grew past the one sent (default true). */
  keepNewerLocal?: boolean;
}

/** Local first; online, the remote write runs in the background (or awaited with `wait`). */
export async function writeLocalFirst<R extends Mirrored>(
  target: MirrorTarget<R>,
  record: R,
  operation: SyncOperation,
  options: LocalFirstOptions = {},
): Promise<R> {
  await storeAndPublish(target, record);
  if (!isOnline()) {
    await queue(target, record, operation, options);
    return record;
  }
  await follow(mirror(target, record, operation, options), options.wait);
  return record;
}

/** Awaits a background remote write when told to (its failure rethrown), else lets it run. */
async function follow(remote: Promise<void>, wait: boolean | undefined) {
  if (wait) await remote;
  else remote.catch(() => undefined); // already queued and logged
}

async function mirror<R extends Mirrored>(
  target: MirrorTarget<R>,
  record: R,
  operation: SyncOperation,
  options: LocalFirstOptions,
): Promise<void> {
  try {
    const row = await target.push(record, operation);
    if (row) {
      const current = await target.table.get(record.id);
      const newerLocally =
        options.keepNewerLocal !== false && (current?.version ?? 0) > (record.version ?? 0);
      if (!newerLocally) await storeAndPublish(target, row);
    } else {
      await flagSynced(target, record);
    }
  } catch (error) {
    console.warn(`[Sync] ${target.entityType} ${operation} queued:`, error);
    await queue(target, record, operation, options);
    throw error;
  }
}

/** A target that also writes several records in one request and publishes them in one step. */
export interface BatchMirrorTarget<R extends Mirrored> extends MirrorTarget<R> {
  pushMany(records: R[], operation: SyncOperation): Promise<R[]>;
  publishMany(records: R[]): void;
}

/** `writeLocalFirst` for several records of one operation. */
export async function writeManyLocalFirst<R extends Mirrored>(
  target: BatchMirrorTarget<R>,
  records: R[],
  operation: SyncOperation,
  options: LocalFirstOptions = {},
): Promise<R[]> {
  await target.table.bulkPut(records);
  target.publishMany(records);
  if (!isOnline()) {
    for (const record of records) await queue(target, record, operation, options);
    return records;
  }
  await follow(mirrorMany(target, records, operation, options), options.wait);
  return records;
}

async function mirrorMany<R extends Mirrored>(
  target: BatchMirrorTarget<R>,
  records: R[],
  operation: SyncOperation,
  options: LocalFirstOptions,
): Promise<void> {
  let rows: R[];
  try {
    rows = await target.pushMany(records, operation);
  } catch (error) {
    // Another device wrote one of them: each goes on its own, to be merged (or queued).
    if (isStaleWrite(error)) {
      const outcomes = await Promise.allSettled(
        records.map((record) => mirror(target, record, operation, options)),
      );
      const failed = outcomes.find((outcome) => outcome.status === "rejected");
      if (failed) throw failed.reason;
      return;
    }
    console.warn(`[Sync] ${target.entityType} ${operation} of ${records.length} queued:`, error);
    for (const record of records) await queue(target, record, operation, options);
    throw error;
  }
  const current = await target.table.bulkGet(records.map((record) => record.id));
  const kept = rows.filter(
    (_, i) =>
      options.keepNewerLocal === false || (current[i]?.version ?? 0) <= (records[i].version ?? 0),
  );
  await target.table.bulkPut(kept);
  target.publishMany(kept);
}

async function flagSynced<R extends Mirrored>(target: MirrorTarget<R>, record: R): Promise<R> {
  if (!(await markSyncedIfUnchanged(target.table, record))) return record;
  const synced = { ...record, synced: true };
  target.publish(synced);
  return synced;
}

/** Local, queued always, then the kind's replay (whose failures are its own business). */
export async function writeQueueAndReplay<R extends Mirrored>(
  target: MirrorTarget<R>,
  record: R,
  operation: SyncOperation,
  replay: () => Promise<unknown>,
  options: WriteOptions = {},
): Promise<R> {
  await storeAndPublish(target, record);
  await queue(target, record, operation, options);
  await replay().catch((error) => console.warn(`[Sync] ${target.entityType} replay:`, error));
  return record;
}

/** Local, then remote; success sets `synced`, failure or offline queues an entry. */
export async function writeLocalThenFlag<R extends Mirrored>(
  target: MirrorTarget<R>,
  record: R,
  operation: SyncOperation,
  options: WriteOptions = {},
): Promise<R> {
  await storeAndPublish(target, record);
  if (isOnline()) {
    try {
      await target.push(record, operation);
      return await flagSynced(target, record);
    } catch (error) {
      console.warn(`[Sync] ${target.entityType} ${operation} queued:`, error);
    }
  }
  await queue(target, record, operation, options);
  return record;
}
