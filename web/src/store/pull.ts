// Brings backend rows into the local database (OrvantaDB tables tasks, notes, folders and the two
// folder link tables): the merge rules of the task and note fetches and the pulls of the manual
// synchronisation. A local record with `synced` false holds a change the backend does not have yet,
// so no pull overwrites it; its queued entry or flag brings the backend up to date first.
import type { Table } from "dexie";
import { db } from "./db";
import { getSupabase } from "./supabase";
import { forEachPage, selectAllRows } from "./remote";
import { transformSupabaseNote, transformSupabaseTask } from "./mapping";
import { deserializeBlocks } from "./blocks";
import type { Folder, Note, Task } from "./records";

type Row = Record<string, unknown>;

// ---- merge rules (pure) ----

interface Stamped {
  synced: boolean;
  version?: number;
  updated_at?: Date;
  deleted_at?: Date | null;
}

const time = (date: Date | null | undefined) => date?.getTime() ?? null;

/**
 * True when the local copy already is this row: synced, same version and stamps. Writing such a
 * row changes nothing, and skipping it keeps a repeated pull from rewriting (and re-indexing) the
 * whole table.
 */
export function alreadyStored(local: Stamped | undefined, row: Stamped): boolean {
  return (
    local?.synced === true &&
    local.version === row.version &&
    time(local.updated_at) === time(row.updated_at) &&
    time(local.deleted_at) === time(row.deleted_at)
  );
}

/** Task rule: a row replaces the local task when there is none or when the local one is synced. */
export function taskRowsToPut(local: ReadonlyMap<string, Task>, rows: readonly Task[]): Task[] {
  return rows.filter((row) => {
    const mine = local.get(row.id);
    return mine?.synced !== false && !alreadyStored(mine, row);
  });
}

export interface NoteMerge {
  put: Note[];
  remove: string[];
}

/**
 * Note rule: rows with a pending delete are skipped; a row is added when new, replaces a synced
 * local note whose version is not newer, and is ignored otherwise. A non-empty answer also removes
 * the synced local notes it no longer holds (an empty answer proves nothing and removes nothing).
 */
export function mergeNoteRows(
  local: readonly Note[],
  rows: readonly Note[],
  pendingDeletes: ReadonlySet<string>,
): NoteMerge {
  const byId = new Map(local.map((note) => [note.id, note]));
  const put = rows.filter((row) => {
    if (pendingDeletes.has(row.id)) return false;
    const mine = byId.get(row.id);
    return !mine || (mine.synced && row.version >= mine.version);
  });
  if (rows.length === 0) return { put, remove: [] };
  const returned = new Set(rows.map((row) => row.id));
  const remove = local.filter((n) => n.synced && !returned.has(n.id)).map((n) => n.id);
  return { put, remove };
}

/** Ids of notes whose delete is still queued. */
export async function pendingNoteDeletes(): Promise<Set<string>> {
  const entries = await db.syncQueue.where("[entity_type+operation]").equals(["note", "delete"]);
  return new Set((await entries.toArray()).map((entry) => entry.entity_id));
}

// ---- backend reads ----

/** One page of the task rows, newest first (a stable order, so pages neither skip nor repeat). */
function taskRowsPage(onlyLive: boolean, from: number, to: number) {
  let query = getSupabase().from("tasks_decrypted").select("*");
  if (onlyLive) query = query.is("deleted_at", null);
  return query
    .order("created_at", { ascending: false })
    .order("id", { ascending: true })
    .range(from, to);
}

export async function selectTaskRows(onlyLive: boolean): Promise<Task[]> {
  const rows = await selectAllRows<Row>((from, to) => taskRowsPage(onlyLive, from, to));
  return rows.map(transformSupabaseTask);
}

/** A note row as stored locally: its block document unwrapped when readable. */
export function noteFromRow(row: Row): Note {
  const note = transformSupabaseNote(row);
  if (note.content_blocks !== undefined && note.content_blocks !== null) {
    note.content_blocks = deserializeBlocks(note.content_blocks) ?? note.content_blocks;
  }
  return note;
}

/** Notes rows, newest change first: all the backend returns, or one user's live notes. */
export async function selectNoteRows(liveOf?: { userId: string }): Promise<Note[]> {
  const rows = await selectAllRows<Row>((from, to) => {
    let query = getSupabase().from("notes_decrypted").select("*");
    if (liveOf) query = query.eq("user_id", liveOf.userId).is("deleted_at", null);
    return query
      .order("updated_at", { ascending: false })
      .order("id", { ascending: true })
      .range(from, to);
  });
  return rows.map(noteFromRow);
}

function folderFromRow(row: Row): Folder {
  const folder: Folder = {
    id: row.id as string,
    name: row.name as string,
    description: row.description as string | null,
    color: row.color as string | null,
    icon: row.icon as string | null,
    user_id: row.user_id as string,
    parent_folder_id: row.parent_folder_id as string | null,
    version: (row.version as number | null) ?? 1,
    created_at: new Date(row.created_at as string),
    updated_at: new Date(row.updated_at as string),
    synced: true,
  };
  if (row.deleted_at) folder.deleted_at = new Date(row.deleted_at as string);
  return folder;
}

// ---- pulls of the manual synchronisation ----

/** Puts rows over local records, except over those holding an unsent change or equal to the row. */
async function putUnlessPending<R extends { id: string } & Stamped>(
  table: Table<R, string>,
  rows: R[],
  skip: ReadonlySet<string> = new Set(),
): Promise<void> {
  await db.transaction("rw", table, async () => {
    const local = await table.bulkGet(rows.map((row) => row.id));
    await table.bulkPut(
      rows.filter(
        (row, i) =>
          !skip.has(row.id) && local[i]?.synced !== false && !alreadyStored(local[i], row),
      ),
    );
  });
}

export async function pullFolders(userId: string): Promise<void> {
  const rows = await selectAllRows<Row>((from, to) =>
    getSupabase()
      .from("folders")
      .select("*")
      .eq("user_id", userId)
      .is("deleted_at", null)
      .order("created_at", { ascending: true })
      .order("id", { ascending: true })
      .range(from, to),
  );
  await putUnlessPending(db.folders, rows.map(folderFromRow));
}

export async function pullTasks(): Promise<void> {
  await forEachPage<Row>(
    (from, to) => taskRowsPage(true, from, to),
    (rows) => putUnlessPending(db.tasks, rows.map(transformSupabaseTask)),
  );
}

export async function pullNotes(userId: string): Promise<void> {
  const rows = await selectNoteRows({ userId });
  await putUnlessPending(db.notes, rows, await pendingNoteDeletes());
}
