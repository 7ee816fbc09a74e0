// The folder store: folders in OrvantaDB's `folders` table and the links in `task_folders` /
// `note_folders`, mirrored to the backend tables of the same names.
// Folders go remote first and are replayed through their `synced` flag (`syncFolders`); their
// "folder" sync entries are cleared once the flag replay has pushed the folder.
import { create } from "zustand";
import type { Table } from "dexie";
import { db } from "../db";
import { getCurrentUser, getSupabase } from "../supabase";
import { isOnline } from "../platform";
import { linkRow } from "../links";
import { replayKind } from "../replay";
import { pushOne } from "../push";
import { ofAccount, onAccountChange } from "../account";
import { withUnsyncedBase } from "../conflict";
import { inBackground, userAction, withRecord, type EntityState } from "../entityStore";
import { writeRemoteFirst, type MirrorTarget } from "../writePath";
import type { Folder, NoteFolderLink, TaskFolderLink } from "../records";
import { errorMessage } from "../entityStore";
import { FOLDER_ENTITY_TYPE, folderKind } from "./folder";
import { folderAndDescendants, isWithin, liveChildren, liveRoots } from "./folderTree";

export { FOLDER_ENTITY_TYPE };
export const FOLDER_CYCLE_ERROR = "Folder cannot be moved into one of its subfolders";

export type NewFolder = Pick<Folder, "name"> &
  Partial<Pick<Folder, "description" | "parent_folder_id" | "color" | "icon">>;

interface FolderState extends EntityState {
  folders: Folder[];
  taskFolders: Record<string, string[]>;
  noteFolders: Record<string, string[]>;
  fetchFolders(): Promise<void>;
  addFolder(fields: NewFolder): Promise<string>;
  updateFolder(id: string, changes: Partial<NewFolder>): Promise<void>;
  deleteFolder(id: string): Promise<void>;
  addTaskToFolder(taskId: string, folderId: string): Promise<void>;
  addNoteToFolder(noteId: string, folderId: string): Promise<void>;
  removeTaskFromFolder(taskId: string, folderId: string): Promise<void>;
  removeNoteFromFolder(noteId: string, folderId: string): Promise<void>;
  getTaskFolders(taskId: string): string[];
  getNoteFolders(noteId: string): string[];
  getRootFolders(): Folder[];
  getChildFolders(folderId: string): Folder[];
  getFolderById(id: string): Folder | undefined;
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

export const useFolderStore = create<FolderState>()((set, get) => {
  const target: MirrorTarget<Folder> = {
    entityType: FOLDER_ENTITY_TYPE,
    table: db.folders,
    push: (record, operation) =>
      pushOne(folderKind, operation, {
        record,
        baseVersion: operation === "update" ? record.remote_version : undefined,
      }),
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

  /** Takes an item out of a folder: local links first, then the backend's (answer ignored). */
  async function unfile(kind: "task" | "note", itemId: string, folderId: string) {
    try {
      const table = (kind === "task" ? db.task_folders : db.note_folders) as Table<
        TaskFolderLink | NoteFolderLink,
        number
      >;
      await table.where(`[${kind}_id+folder_id]`).equals([itemId, folderId]).delete();
      const key = kind === "task" ? "taskFolders" : "noteFolders";
      const remaining = (get()[key][itemId] ?? []).filter((id) => id !== folderId);
      set({ [key]: { ...get()[key], [itemId]: remaining } } as Partial<FolderState>);
      if (isOnline()) {
        const remote = kind === "task" ? "task_folders" : "note_folders";
        const { error } = await getSupabase()
          .from(remote)
          .delete()
          .eq(`${kind}_id`, itemId)
          .eq("folder_id", folderId);
        if (error) console.warn(`[Folders] ${remote} unlink not sent:`, error);
      }
    } catch (error) {
      set({ error: errorMessage(error) });
    }
  }

  const requireFolder = async (id: string) => {
    const folder = await db.folders.get(id);
    if (!folder) throw new Error("Folder not found");
    return folder;
  };

  onAccountChange(() =>
    set({ folders: [], taskFolders: {}, noteFolders: {}, loading: false, error: null }),
  );

  return {
    folders: [],
    taskFolders: {},
    noteFolders: {},
    loading: false,
    error: null,

    async fetchFolders() {
      set({ loading: get().folders.length === 0, error: null });
      try {
        const user = await getCurrentUser();
        if (!user) return set({ folders: [], taskFolders: {}, noteFolders: {}, loading: false });
        const [folders, taskLinks, noteLinks] = await Promise.all([
          db.folders.toArray().then((all) => ofAccount(all, user.id)),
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

    updateFolder: (id, changes) =>
      userAction(set, async () => {
        const stored = await requireFolder(id);
        const parent = changes.parent_folder_id;
        if (parent && isWithin(await db.folders.toArray(), parent, id)) {
          throw new Error(FOLDER_CYCLE_ERROR);
        }
        const folder: Folder = withUnsyncedBase(stored, {
          ...stored,
          ...changes,
          id,
          version: stored.version + 1,
          updated_at: new Date(),
          synced: false,
        });
        await writeRemoteFirst(target, folder, "update");
      }),

    deleteFolder: (id) =>
      userAction(set, async () => {
        await requireFolder(id);
        const all = await db.folders.toArray();
        const ids = folderAndDescendants(all, id);
        const now = new Date();
        for (const folder of all.filter((f) => ids.includes(f.id))) {
          if (folder.deleted_at && folder.id !== id) continue;
          const deleted = { ...folder, deleted_at: now, updated_at: now, synced: false };
          await writeRemoteFirst(target, deleted, "delete");
        }
        await db.task_folders.where("folder_id").anyOf(ids).delete();
        await db.note_folders.where("folder_id").anyOf(ids).delete();
        const prune = (map: Record<string, string[]>) =>
          Object.fromEntries(
            Object.entries(map).map(([item, folders]) => [
              item,
              folders.filter((f) => !ids.includes(f)),
            ]),
          );
        set({ taskFolders: prune(get().taskFolders), noteFolders: prune(get().noteFolders) });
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

    removeTaskFromFolder: (taskId, folderId) => unfile("task", taskId, folderId),
    removeNoteFromFolder: (noteId, folderId) => unfile("note", noteId, folderId),

    getTaskFolders: (taskId) => get().taskFolders[taskId] ?? [],
    getNoteFolders: (noteId) => get().noteFolders[noteId] ?? [],
    getRootFolders: () => liveRoots(get().folders),
    getChildFolders: (folderId) => liveChildren(get().folders, folderId),
    getFolderById: (id) => get().folders.find((f) => f.id === id),

    async syncFolders() {
      await inBackground("Sync", async () => {
        const user = await getCurrentUser();
        if (user) await replayKind(folderKind, user.id);
      });
    },
  };
});
