// Folders: local table `folders`, backend table `folders` (nothing sealed, so read from itself),
// sync entries "folder". Written remote first and replayed through their `synced` flag only; a
// pushed folder also sends its task and note links.
import { db } from "../db";
import { prepareForSupabase } from "../mapping";
import { upsertFolderLinks } from "../links";
import type { Folder } from "../records";
import { takesRowUnlessPending, type EntityKind, type Row } from "./kind";

export const FOLDER_ENTITY_TYPE = "folder";

export function folderFromRow(row: Row): Folder {
  const version = (row.version as number | null) ?? 1;
  const folder: Folder = {
    id: row.id as string,
    name: row.name as string,
    description: row.description as string | null,
    color: row.color as string | null,
    icon: row.icon as string | null,
    user_id: row.user_id as string,
    parent_folder_id: row.parent_folder_id as string | null,
    version,
    remote_version: version,
    created_at: new Date(row.created_at as string),
    updated_at: new Date(row.updated_at as string),
    synced: true,
  };
  if (row.deleted_at) folder.deleted_at = new Date(row.deleted_at as string);
  return folder;
}

export const folderKind: EntityKind<Folder> = {
  entityType: FOLDER_ENTITY_TYPE,
  table: db.folders,
  remoteTable: "folders",
  readView: "folders",
  returning: "*",
  pullOrder: { column: "created_at", ascending: true },
  writeVariant: "remoteFirst",
  fromRow: folderFromRow,
  toRow: (folder) => prepareForSupabase(folder),
  takesRow: takesRowUnlessPending,
  // Folder entries are read by no replay: the flag replay sends the folder and then clears them.
  replay: { queue: false, dropEntriesOnFlagPush: true },
  label: (folder) =>
    typeof folder.name === "string" && folder.name ? folder.name : String(folder.id),
  async afterPush(folders, operation) {
    if (operation === "delete") return;
    for (const folder of folders) {
      await upsertFolderLinks("task", folder.id);
      await upsertFolderLinks("note", folder.id);
    }
  },
};
