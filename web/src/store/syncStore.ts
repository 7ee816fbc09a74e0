// The manual synchronisation behind the frame's Sync button, and the first data load: both walk
// the kinds list (kinds.ts). A run replays every kind's unsent writes, pulls every kind and the
// folder links into OrvantaDB, then reloads the stores. The state keeps the running flag, the
// last run's time and whether a first load is filling an empty local database.
import { create } from "zustand";
import { getCurrentUser } from "./supabase";
import { kinds } from "./kinds";
import { replayKind } from "./replay";
import { pullKind } from "./pull";
import { pullLinks } from "./links";
import { useTaskStore } from "./entities/taskStore";
import { useNoteStore } from "./entities/noteStore";
import { useFolderStore } from "./entities/folderStore";
import { useTimeBlockStore } from "./entities/timeBlockStore";

/** How long the check mark replaces the icon after a run. */
export const SYNC_DONE_MS = 2_000;

interface SyncState {
  isSyncing: boolean;
  lastSyncAt: Date | null;
  /** True for SYNC_DONE_MS after a completed run. */
  justSynced: boolean;
  /** True while the first data load fills an empty local database from the backend. */
  isFirstLoading: boolean;
  runManualSync(): Promise<void>;
  loadFirstData(): Promise<void>;
}

/** The button's hint: when it last ran, or what it does. */
export function syncHint(lastSyncAt: Date | null): string {
  return lastSyncAt ? `Last sync: ${lastSyncAt.toLocaleTimeString()}` : "Sync data";
}

/** Refreshes every store; `pull: false` shows the local records only, as just pulled. */
export function reloadStores(options: { pull?: boolean } = {}): Promise<unknown> {
  return Promise.all([
    useFolderStore.getState().fetchFolders(),
    useTaskStore.getState().fetchTasks(options),
    useNoteStore.getState().fetchNotes(options),
    // Time blocks are read from the local table only; the pull above brought them.
    useTimeBlockStore.getState().fetchTimeBlocks(),
  ]);
}

/** Every kind's rows of the account, then the folder links. */
export async function pullEverything(userId: string): Promise<void> {
  for (const kind of kinds) await pullKind(kind, userId);
  await pullLinks("task");
  await pullLinks("note");
}

/** True when the local database holds no record of the account. */
async function nothingLocalFor(userId: string): Promise<boolean> {
  for (const kind of kinds) {
    if ((await kind.table.where("user_id").equals(userId).count()) > 0) return false;
  }
  return true;
}

let doneTimer: ReturnType<typeof setTimeout> | undefined;

export const useSyncStore = create<SyncState>()((set, get) => ({
  isSyncing: false,
  lastSyncAt: null,
  justSynced: false,
  isFirstLoading: false,

  async runManualSync() {
    if (get().isSyncing) return;
    set({ isSyncing: true });
    try {
      const user = await getCurrentUser();
      if (!user) return;
      await Promise.all(kinds.map((kind) => replayKind(kind, user.id)));
      await pullEverything(user.id);
      await reloadStores();
      clearTimeout(doneTimer);
      set({ lastSyncAt: new Date(), justSynced: true });
      doneTimer = setTimeout(() => set({ justSynced: false }), SYNC_DONE_MS);
    } catch (error) {
      console.warn("[Sync] manual synchronisation stopped:", error);
    } finally {
      set({ isSyncing: false });
    }
  },

  async loadFirstData() {
    try {
      const user = await getCurrentUser();
      const fresh = user !== null && (await nothingLocalFor(user.id));
      if (fresh) {
        set({ isFirstLoading: true });
        await pullEverything(user.id).catch((error) =>
          console.warn("[Sync] first load pulled part of the data:", error),
        );
      }
      // What the first load just pulled is not pulled a second time by the stores' fetches.
      await reloadStores({ pull: !fresh });
    } finally {
      set({ isFirstLoading: false });
    }
  },
}));
