// Task and note folder links (local tables task_folders and note_folders of OrvantaDB, backend
// tables of the same names). Links carry no `synced` flag and no sync entry, so a link filed while
// offline is known only locally. The synchronisation's link pull therefore sends every local link
// the backend lacks before it replaces the local table, and keeps such a link even when sending it
// fails: the user's filing is never lost, and the next synchronisation tries again.
import type { Table } from "dexie";
import { db } from "./db";
import { getSupabase } from "./supabase";
import { selectAllRows } from "./remote";
import type { NoteFolderLink, TaskFolderLink } from "./records";

type LinkKind = "task" | "note";
type Link = TaskFolderLink | NoteFolderLink;
type Row = Record<string, unknown>;

const LINKS = {
  task: { remote: "task_folders", item: "task_id" },
  note: { remote: "note_folders", item: "note_id" },
} as const;

function localTable(kind: LinkKind): Table<Link, number> {
  return (kind === "task" ? db.task_folders : db.note_folders) as Table<Link, number>;
}

function itemOf(kind: LinkKind, link: Link | Row): string {
  return (link as Row)[LINKS[kind].item] as string;
}

function pairKey(kind: LinkKind, link: Link | Row): string {
  return `${itemOf(kind, link)}|${(link as Row).folder_id as string}`;
}

export function linkRow(kind: LinkKind, link: Link): Row {
  return {
    [LINKS[kind].item]: itemOf(kind, link),
    folder_id: link.folder_id,
    created_at: link.created_at.toISOString(),
  };
}

/** Sends links to the backend: all at once, else one by one; returns how many it accepted. */
export async function sendLinks(kind: LinkKind, links: readonly Link[]): Promise<number> {
  if (links.length === 0) return 0;
  const remote = getSupabase().from(LINKS[kind].remote);
  const rows = links.map((link) => linkRow(kind, link));
  const all = await remote.insert(rows);
  if (!all.error) return rows.length;
  let accepted = 0;
  for (const row of rows) {
    const one = await getSupabase().from(LINKS[kind].remote).insert(row);
    if (one.error) console.warn(`[Sync] ${LINKS[kind].remote} link kept locally:`, one.error);
    else accepted++;
  }
  return accepted;
}

/** Upserts every local link of one folder; failures are ignored (the link pull retries them). */
export async function upsertFolderLinks(kind: LinkKind, folderId: string): Promise<void> {
  const links = await localTable(kind).where("folder_id").equals(folderId).toArray();
  if (links.length === 0) return;
  const { error } = await getSupabase()
    .from(LINKS[kind].remote)
    .upsert(
      links.map((link) => linkRow(kind, link)),
      { onConflict: `${LINKS[kind].item},folder_id`, ignoreDuplicates: true },
    );
  if (error) console.warn(`[Sync] ${LINKS[kind].remote} of folder ${folderId}:`, error);
}

/**
 * The backend's links replace the local table, plus the local links it did not have (sent now,
 * kept whatever the answer). When the backend cannot be read the local table stays as it is.
 */
export async function pullLinks(kind: LinkKind): Promise<void> {
  const { remote, item } = LINKS[kind];
  let rows: Row[];
  try {
    rows = await selectAllRows<Row>((from, to) =>
      getSupabase()
        .from(remote)
        .select(`${item}, folder_id, created_at`)
        .order("created_at", { ascending: true })
        .order(item, { ascending: true })
        .order("folder_id", { ascending: true })
        .range(from, to),
    );
  } catch (error) {
    console.warn(`[Sync] ${remote} not pulled:`, error);
    return;
  }
  const table = localTable(kind);
  const known = new Set(rows.map((row) => pairKey(kind, row)));
  await sendLinks(kind, await linksMissingFrom(kind, known));

  const fresh = rows.map(
    (row) =>
      ({
        [item]: row[item],
        folder_id: row.folder_id,
        created_at: new Date(row.created_at as string),
      }) as unknown as Link,
  );
  // Read the local-only links again inside the write: a link filed while the rows were on their
  // way must survive the replacement too.
  await db.transaction("rw", table, async () => {
    const kept = (await linksMissingFrom(kind, known)).map(withoutLocalKey);
    await table.clear();
    await table.bulkAdd([...fresh, ...kept]);
  });
}

function withoutLocalKey(link: Link): Link {
  const copy = { ...link };
  delete copy.id;
  return copy;
}

/** Local links (one per pair) whose pair is not in `known`. */
async function linksMissingFrom(kind: LinkKind, known: ReadonlySet<string>): Promise<Link[]> {
  const missing = new Map<string, Link>();
  for (const link of await localTable(kind).toArray()) {
    const key = pairKey(kind, link);
    if (!known.has(key) && !missing.has(key)) missing.set(key, link);
  }
  return [...missing.values()];
}
