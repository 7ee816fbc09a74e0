// The one push every path uses (online writes, the queue replay, the flag replay): sends records
// of one kind in one request and gives back the local records to store, each completed with the
// columns the backend owns (`version`, stamps), `synced` true. An update names the backend
// version it was based on; when another device wrote the row since, the backend refuses it as
// stale and the change is merged into the backend's row and sent again (conflict.ts).
import { toast } from "sonner";
import { getSupabase } from "./supabase";
import { answered, isStaleWrite } from "./remote";
import { resolveConflict } from "./conflict";
import type { EntityKind, Mirrored, Row } from "./entities/kind";
import type { SyncOperation } from "./records";

/** A record to send and the backend version its change is based on (none: no check). */
export interface Outgoing<R> {
  record: R;
  baseVersion?: number;
}

function completed<R extends Mirrored>(kind: EntityKind<R>, sent: Row, returned: Row): R {
  return kind.fromRow({ ...sent, ...returned });
}

async function readBack<R extends Mirrored>(kind: EntityKind<R>, ids: string[]): Promise<R[]> {
  if (ids.length === 0) return [];
  const rows = answered(await getSupabase().from(kind.readView).select("*").in("id", ids)) as Row[];
  return rows.map(kind.fromRow);
}

async function sendDeletes<R extends Mirrored>(kind: EntityKind<R>, batch: Outgoing<R>[]) {
  const stored: R[] = [];
  for (const { record } of batch) {
    const deletedAt = (record.deleted_at ?? new Date()).toISOString();
    const rows = answered(
      await getSupabase()
        .from(kind.remoteTable)
        .update({ deleted_at: deletedAt })
        .eq("id", record.id)
        .select(kind.returning),
    ) as unknown as Row[];
    const version = rows[0]?.version as number | undefined;
    const done = { ...record, deleted_at: new Date(deletedAt), synced: true };
    stored.push(version === undefined ? done : { ...done, version, remote_version: version });
  }
  return stored;
}

/**
 * Sends a batch of one operation (ids distinct) and returns the records to store, in batch
 * order. Creates leave a row that already exists alone (a create sent twice arrives once).
 */
export async function sendBatch<R extends Mirrored>(
  kind: EntityKind<R>,
  operation: SyncOperation,
  batch: Outgoing<R>[],
): Promise<R[]> {
  if (operation === "delete") return sendDeletes(kind, batch);
  const rows = batch.map(({ record }) => kind.toRow(record));
  const payload = rows.map((row, i) => {
    const base = batch[i].baseVersion;
    return operation === "update" && base !== undefined ? { ...row, base_version: base } : row;
  });
  const remote = getSupabase().from(kind.remoteTable);
  const returned = answered(
    await (
      operation === "create"
        ? remote.upsert(payload, { onConflict: "id", ignoreDuplicates: true })
        : remote.upsert(payload)
    ).select(kind.returning),
  ) as unknown as Row[];
  const byId = new Map(returned.map((row) => [row.id as string, row]));
  const existing = new Map(
    (
      await readBack(
        kind,
        rows.map((r) => r.id as string).filter((id) => !byId.has(id)),
      )
    ).map((r) => [r.id, r]),
  );
  return rows.map((row) => {
    const back = byId.get(row.id as string);
    if (back) return completed(kind, row, back);
    const found = existing.get(row.id as string);
    if (!found) throw new Error(`${kind.remoteTable} ${String(row.id)} not stored`);
    return found;
  });
}

/**
 * Sends records of one operation in one request, then the kind's after-push hook. A stale update
 * among them refuses the whole request (`isStaleWrite`): `pushOne` each to merge them.
 */
export async function pushMany<R extends Mirrored>(
  kind: EntityKind<R>,
  operation: SyncOperation,
  batch: Outgoing<R>[],
): Promise<R[]> {
  const stored = await sendBatch(kind, operation, batch);
  await kind.afterPush?.(
    batch.map(({ record }) => record),
    operation,
  );
  return stored;
}

/** Sends one record; a stale update is merged with the backend's row and sent once more. */
export async function pushOne<R extends Mirrored>(
  kind: EntityKind<R>,
  operation: SyncOperation,
  outgoing: Outgoing<R>,
): Promise<R> {
  try {
    const [stored] = await pushMany(kind, operation, [outgoing]);
    return stored;
  } catch (error) {
    if (!isStaleWrite(error)) throw error;
  }
  const [remote] = await readBack(kind, [outgoing.record.id]);
  if (!remote) throw new Error(`${kind.remoteTable} ${outgoing.record.id} vanished`);
  const { merged, lost, loser } = resolveConflict(outgoing.record, remote);
  await keepLost(kind, loser === "local" ? outgoing.record : remote, lost);
  if (merged.synced) return merged;
  const [stored] = await sendBatch(kind, "update", [
    { record: merged, baseVersion: remote.version },
  ]);
  await kind.afterPush?.([merged], "update");
  return stored;
}

/**
 * Keeps the values that lost a merge: as a version of the record in its history table when the
 * kind has one, else in a toast naming the record.
 */
async function keepLost<R extends Mirrored>(kind: EntityKind<R>, side: R, lost: Row) {
  if (Object.keys(lost).length === 0) return;
  const snapshot = { ...(side as Row), ...lost };
  if (kind.history) {
    const { resourceType, snapshot: shape } = kind.history;
    const versions = getSupabase().from("resource_versions");
    const last = answered(
      await versions
        .select("version_number")
        .eq("resource_type", resourceType)
        .eq("resource_id", side.id)
        .order("version_number", { ascending: false })
        .limit(1),
    ) as { version_number: number }[];
    const content = JSON.parse(JSON.stringify(shape(snapshot))) as Row;
    answered(
      await versions.insert({
        resource_type: resourceType,
        resource_id: side.id,
        version_number: (last[0]?.version_number ?? 0) + 1,
        content,
        change_description: "Version remplacée par une modification plus récente",
      }),
    );
    return;
  }
  toast.warning(
    `Conflit de synchronisation — "${kind.label(snapshot)}" : une modification plus récente ` +
      `a remplacé ${Object.keys(lost).join(", ")}.`,
  );
}
