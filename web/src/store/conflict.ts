// Merging an unsent local change with a backend row another device wrote since the change's base.
// Per field: a field only one side changed takes that side's value; a field both changed takes
// the newer side's (by `updated_at`), and the other side's value is reported as lost.
import type { Mirrored, Row } from "./entities/kind";

/** Values compared the way the backend stores them (dates by instant, the rest by JSON). */
export function sameValue(a: unknown, b: unknown): boolean {
  const norm = (v: unknown) => (v instanceof Date ? v.toISOString() : (v ?? null));
  return JSON.stringify(norm(a)) === JSON.stringify(norm(b));
}

export interface Merge<R> {
  /** The record to send, based on the backend row's version. */
  merged: R;
  /** Fields whose value was overruled, with the overruled value. */
  lost: Row;
  /** Which side the overruled values came from. */
  loser: "local" | "remote";
}

/** Changes the local edit records (field → value before it) that were not made remotely too. */
export function resolveConflict<R extends Mirrored>(local: R, remote: R): Merge<R> {
  const base = local.unsynced_base ?? {};
  const localNewer = (local.updated_at?.getTime() ?? 0) > (remote.updated_at?.getTime() ?? 0);
  const merged: Row = { ...(remote as unknown as Row) };
  const lost: Row = {};
  for (const [field, before] of Object.entries(base)) {
    const mine = (local as unknown as Row)[field];
    const theirs = (remote as unknown as Row)[field];
    if (sameValue(mine, theirs)) continue;
    if (sameValue(theirs, before) || localNewer) {
      merged[field] = mine;
      if (!sameValue(theirs, before)) lost[field] = theirs;
    } else {
      lost[field] = mine;
    }
  }
  const changedLocally = Object.keys(base).some(
    (f) => !sameValue(merged[f], (remote as unknown as Row)[f]),
  );
  const record = {
    ...(merged as unknown as R),
    updated_at: localNewer ? local.updated_at : remote.updated_at,
    synced: !changedLocally,
    remote_version: remote.version,
    unsynced_base: changedLocally ? base : undefined,
  };
  if (!changedLocally) delete (record as unknown as Row).unsynced_base;
  return { merged: record, lost, loser: localNewer ? "remote" : "local" };
}

/**
 * The unsent-change bookkeeping of an edit: `next` keeps the base values of `stored`'s earlier
 * unsent change and adds those of the fields this edit changes for the first time.
 */
export function withUnsyncedBase<R extends Mirrored>(stored: R, next: R): R {
  const base: Row = { ...(stored.unsynced_base ?? {}) };
  for (const [field, value] of Object.entries(next)) {
    if (field in base || NOT_TRACKED.has(field)) continue;
    const old = (stored as unknown as Row)[field];
    if (!sameValue(value, old)) base[field] = old ?? null;
  }
  return { ...next, remote_version: stored.remote_version, unsynced_base: base };
}

const NOT_TRACKED = new Set([
  "id",
  "user_id",
  "version",
  "created_at",
  "updated_at",
  "synced",
  "remote_version",
  "unsynced_base",
]);
