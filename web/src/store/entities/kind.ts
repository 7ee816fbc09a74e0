// The shape every mirrored record kind is declared with once (entities/<kind>.ts), and that the
// write paths, the replays, the pulls and the first data load read instead of knowing the kind.
import type { Table } from "dexie";
import type { SyncOperation, SyncState } from "../records";

export type Row = Record<string, unknown>;

/** What every mirrored local record carries. */
export interface Mirrored extends SyncState {
  id: string;
  user_id?: string;
  version?: number;
  updated_at?: Date;
  deleted_at?: Date | null;
}

/** The write path variant a kind's store uses (writePath.ts). */
export type WriteVariant = "remoteFirst" | "localFirst" | "queueAndReplay" | "localThenFlag";

/** Where a kind's replay differs from the common one; each option says why where it is set. */
export interface ReplayOptions {
  /** Queued entries are replayed (otherwise only the `synced` flags bring the backend up to date). */
  queue: boolean;
  /** Entries whose record the flag replay has delivered are removed from the queue. */
  dropEntriesOnFlagPush?: boolean;
}

/** The record's history table, where the text that lost a merge is kept. */
export interface HistoryOptions {
  resourceType: "task" | "note";
  /** The record's main fields, as a version snapshot holds them. */
  snapshot(record: Row): Row;
}

export interface EntityKind<R extends Mirrored = Mirrored> {
  /** `entity_type` of the kind's sync entries. */
  entityType: string;
  /** The local table (OrvantaDB). */
  table: Table<R, string>;
  /** The backend table written to. */
  remoteTable: string;
  /** The backend table or view read from (decrypted text). */
  readView: string;
  /** Columns a write asks back: those the backend keeps in the clear and those it owns. */
  returning: string;
  /** Order of the pull's pages: a stable order, so pages neither skip nor repeat. */
  pullOrder: { column: string; ascending: boolean };
  writeVariant: WriteVariant;
  /** A backend row as a local record (`synced` true, `remote_version` the row's version). */
  fromRow(row: Row): R;
  /** A local record as the backend takes it. */
  toRow(record: R): Row;
  /**
   * The pull's merge rule: whether a backend row replaces the local record (`undefined` when
   * there is none). `pendingDelete` is true when a delete of the record is still queued.
   */
  takesRow(local: R | undefined, row: R, pendingDelete: boolean): boolean;
  replay: ReplayOptions;
  history?: HistoryOptions;
  /** The name a toast gives the record. */
  label(record: Row): string;
  /** Runs after a push of these records was accepted (audit entries, embeddings, links). */
  afterPush?(records: R[], operation: SyncOperation): Promise<void> | void;
}

const time = (date: Date | null | undefined) => date?.getTime() ?? null;

/**
 * True when the local copy already is this row: synced, same version and stamps. Writing such a
 * row changes nothing, and skipping it keeps a repeated pull from rewriting the whole table.
 */
export function alreadyStored(local: Mirrored | undefined, row: Mirrored): boolean {
  return (
    local?.synced === true &&
    local.version === row.version &&
    time(local.updated_at) === time(row.updated_at) &&
    time(local.deleted_at) === time(row.deleted_at)
  );
}

/** The common merge rule: a row replaces a synced local record, and never an unsent change. */
export function takesRowUnlessPending(
  local: Mirrored | undefined,
  row: Mirrored,
  pendingDelete: boolean,
): boolean {
  return !pendingDelete && local?.synced !== false && !alreadyStored(local, row);
}
