// The manual synchronisation behind the frame's Sync button: replays the queued task and note
// writes and the unsynced folders, pulls folders, tasks, notes and folder links from the backend
// into OrvantaDB, then reloads the three stores. Keeps only its running flag and the last run's time.
import { create } from "zustand";
import { getCurrentUser } from "./supabase";
import { pullFolders, pullNotes, pullTasks } from "./pull";
import { pullLinks } from "./links";
import { useTaskStore } from "./entities/taskStore";
import { useNoteStore } from "./entities/noteStore";
import { useFolderStore } from "./entities/folderStore";

/** How long the check mark replaces the icon after a run. */
export const SYNC_DONE_MS = 2_000;

interface SyncState {
  isSyncing: boolean;
  lastSyncAt: Date | null;
  /** True for SYNC_DONE_MS after a completed run. */
  justSynced: boolean;
  runManualSync(): Promise<void>;
}

/** The button's hint: when it last ran, or what it does. */
export function syncHint(lastSyncAt: Date | null): string {
  return lastSyncAt ? `Last sync: ${lastSyncAt.toLocaleTimeString()}` : "Sync data";
}

let doneTimer: ReturnType<typeof setTimeout> | undefined;

export const useSyncStore = create<SyncState>()((set, get) => ({
  isSyncing: false,
  lastSyncAt: null,
  justSynced: false,

  async runManualSync() {
    if (get().isSyncing) return;
    set({ isSyncing: true });
    try {
      const user = await getCurrentUser();
      if (!user) return;
      await Promise.all([
        useTaskStore.getState().syncTasks(),
        useNoteStore.getState().syncNotes(),
        useFolderStore.getState().syncFolders(),
      ]);
      await pullFolders(user.id);
      await pullTasks();
      await pullNotes(user.id);
      await pullLinks("task");
      await pullLinks("note");
      await Promise.all([
        useTaskStore.getState().fetchTasks(),
        useNoteStore.getState().fetchNotes(),
        useFolderStore.getState().fetchFolders(),
      ]);
      clearTimeout(doneTimer);
      set({ lastSyncAt: new Date(), justSynced: true });
      doneTimer = setTimeout(() => set({ justSynced: false }), SYNC_DONE_MS);
    } catch (error) {
      console.warn("[Sync] manual synchronisation stopped:", error);
    } finally {
      set({ isSyncing: false });
    }
  },
}));
