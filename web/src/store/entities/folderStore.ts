// The folder store as far as synchronisation needs it: folders in OrvantaDB's `folders` table and
// the links in `task_folders` / `note_folders`, mirrored to the backend tables of the same names.
// Folders go remote first and are replayed through their `synced` flag (`syncFolders`); their
// "folder" sync entries are cleared once the flag replay has pushed the folder.
import { create } from "zustand";
import type { Table } from "dexie";
import { db } from "../db";
import { getCurrentUser, getSupabase } from "../supabase";
import { isOnline } from "../platform";
import { prepareForSupabase } from "../mapping";
import { replayFlagged } from "../syncQueue";
import { linkRow, upsertFolderLinks } from "../links";
import { check, inBackground, userAction, withRecord, type EntityState } from "../entityStore";
import { writeRemoteFirst, type MirrorTarget } from "../writePath";
import type { Folder, NoteFolderLink, SyncOperation, TaskFolderLink } from "../records";

export const FOLDER_ENTITY_TYPE = "folder";

export type NewFolder = Pick<Folder, "name"> &
  Partial<Pick<Folder, "description" | "parent_folder_id" | "color" | "icon">>;

interface FolderState extends EntityState {
  folders: Folder[];
  taskFolders: Record<string, string[]>;
  noteFolders: Record<string, string[]>;
  fetchFolders(): Promise<void>;
  addFolder(fields: NewFolder): Promise<string>;
  addTaskToFolder(taskId: string, folderId: string): Promise<void>;
  addNoteToFolder(noteId: string, folderId: string): Promise<void>;
  getTaskFolders(taskId: string): string[];
  getNoteFolders(noteId: string): string[];
  syncFolders(): Promise<void>;
}

function folderIdsByItem<L extends { folder_id: string }>(links: L[], item: (link: L) => string) {
  const map: Record<string, string[]> = {};
  for (const link of links) {
    const ids = (map[item(link)] ??= []);
    if (!ids.includes(link.folder_id)) ids.push(link.folder_id);
  }
  return map;
}

async function pushFolder(folder: Folder, operation: SyncOperation): Promise<void> {
  const folders = getSupabase().from("folders");
  if (operation === "delete") {
    check(
      await folders.update({ deleted_at: folder.deleted_at!.toISOString() }).eq("id", folder.id),
    );
  } else if (operation === "create") {
    check(await folders.insert(prepareForSupabase(folder)).select().single());
  } else {
    check(await folders.upsert(prepareForSupabase(folder)));
  }
}

export const useFolderStore = create<FolderState>()((set, get) => {
  const target: MirrorTarget<Folder> = {
    entityType: FOLDER_ENTITY_TYPE,
    table: db.folders,
    push: pushFolder,
    publish: (folder) => set({ folders: withRecord(get().folders, folder) }),
  };

  /** Files an item: the local link always, the backend's when online (its answer is ignored). */
  async function file<L extends TaskFolderLink | NoteFolderLink>(
    kind: "task" | "note",
    table: Table<L, number>,
    link: L,
  ) {
    const itemId =
      kind === "task" ? (link as TaskFolderLink).task_id : (link as NoteFolderLink).note_id;
    const pair = [itemId, link.folder_id];
    if (await table.where(`[${kind}_id+folder_id]`).equals(pair).first()) return;
    if (isOnline()) {
      const remote = kind === "task" ? "task_folders" : "note_folders";
      const { error } = await getSupabase().from(remote).insert(linkRow(kind, link));
      if (error) console.warn(`[Folders] ${remote} link kept locally:`, error);
    }
    await table.add(link);
    const key = kind === "task" ? "taskFolders" : "noteFolders";
    const current = get()[key][itemId] ?? [];
    if (!current.includes(link.folder_id)) {
      set({
        [key]: { ...get()[key], [itemId]: [...current, link.folder_id] },
      } as Partial<FolderState>);
    }
  }

  return {
    folders: [],
    taskFolders: {},
    noteFolders: {},
    loading: false,
    error: null,

    async fetchFolders() {
      set({ loading: get().folders.length === 0, error: null });
      try {
        const [folders, taskLinks, noteLinks] = await Promise.all([
          db.folders.toArray(),
          db.task_folders.toArray(),
          db.note_folders.toArray(),
        ]);
        set({
          folders,
          taskFolders: folderIdsByItem(taskLinks, (l) => l.task_id),
          noteFolders: folderIdsByItem(noteLinks, (l) => l.note_id),
          loading: false,
        });
      } catch (error) {
        set({ error: error instanceof Error ? error.message : "Unknown error", loading: false });
      }
    },

    addFolder: (fields) =>
      userAction(set, async () => {
        const user = await getCurrentUser();
        if (!user) throw new Error("User not authenticated");
        const now = new Date();
        const folder: Folder = {
          ...fields,
          id: crypto.randomUUID(),
          user_id: user.id,
          version: 1,
          created_at: now,
          updated_at: now,
          synced: false,
        };
        return (await writeRemoteFirst(target, folder, "create")).id;
      }),

    addTaskToFolder: (taskId, folderId) =>
      userAction(set, () =>
        file("task", db.task_folders, {
          task_id: taskId,
          folder_id: folderId,
          created_at: new Date(),
        }),
      ),

    addNoteToFolder: (noteId, folderId) =>
      userAction(set, () =>
        file("note", db.note_folders, {
          note_id: noteId,
          folder_id: folderId,
          created_at: new Date(),
        }),
      ),

    getTaskFolders: (taskId) => get().taskFolders[taskId] ?? [],
    getNoteFolders: (noteId) => get().noteFolders[noteId] ?? [],

    async syncFolders() {
      await inBackground("Sync", async () => {
        if (!(await getCurrentUser())) return;
        await replayFlagged(db.folders, {
          async pushDeletion(folder) {
            await pushFolder(folder, "delete");
            await dropFolderEntries(folder.id);
          },
          async pushRecord(folder) {
            await pushFolder(folder, "update");
            await upsertFolderLinks("task", folder.id);
            await upsertFolderLinks("note", folder.id);
            await dropFolderEntries(folder.id);
          },
        });
      });
    },
  };
});

/** The flag replay has delivered the folder, so its queued entries have nothing left to say. */
async function dropFolderEntries(folderId: string): Promise<void> {
  await db.syncQueue
    .where("entity_id")
    .equals(folderId)
    .filter((entry) => entry.entity_type === FOLDER_ENTITY_TYPE)
    .delete();
}
