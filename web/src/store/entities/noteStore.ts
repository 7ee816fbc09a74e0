// The note store as far as synchronisation needs it: notes in OrvantaDB's `notes` table, written
// locally first and mirrored in the background to the backend table `notes` (read back through
// `notes_decrypted`), with "note" sync entries in `syncQueue` for writes the backend did not take.
import { create } from "zustand";
import { db } from "../db";
import { getCurrentUser } from "../supabase";
import { isOnline } from "../platform";
import { pullKind } from "../pull";
import { replayKind } from "../replay";
import { pushOne } from "../push";
import { accountId, onAccountChange, recordsOf } from "../account";
import { withUnsyncedBase } from "../conflict";
import { wrapBlocks } from "../blocks";
import {
  errorMessage,
  inBackground,
  userAction,
  withRecord,
  withoutRecord,
  type EntityState,
} from "../entityStore";
import { writeLocalFirst, writeLocalThenFlag, type MirrorTarget } from "../writePath";
import type { Note } from "../records";
import { useFolderStore } from "./folderStore";
import { noteKind } from "./note";

export type NewNote = Pick<Note, "title"> &
  Partial<
    Pick<Note, "id" | "content" | "content_blocks" | "content_format" | "template_type" | "tags">
  >;

interface NoteState extends EntityState {
  notes: Note[];
  /** Shows the local notes, then (online, unless `pull` is false) pulls and shows them again. */
  fetchNotes(options?: { pull?: boolean }): Promise<void>;
  addNote(fields: NewNote, folderId?: string, wait?: boolean): Promise<string>;
  updateNote(id: string, changes: Partial<Note>, wait?: boolean): Promise<void>;
  deleteNote(id: string): Promise<void>;
  /** Re-reads one note from the local table into the list; null when it is not there. */
  refreshNote(id: string): Promise<Note | null>;
  syncNotes(): Promise<void>;
}

export const useNoteStore = create<NoteState>()((set, get) => {
  const target: MirrorTarget<Note> = {
    entityType: noteKind.entityType,
    table: db.notes,
    push: (record, operation) =>
      pushOne(noteKind, operation, {
        record,
        baseVersion: operation === "update" ? record.remote_version : undefined,
      }),
    publish: (note) =>
      set({
        notes: note.deleted_at
          ? withoutRecord(get().notes, note.id)
          : withRecord(get().notes, note),
      }),
  };
  const live = (notes: Note[]) => notes.filter((note) => !note.deleted_at);
  onAccountChange(() => set({ notes: [], loading: false, error: null }));

  return {
    notes: [],
    loading: false,
    error: null,

    async fetchNotes({ pull = true } = {}) {
      set({ error: null });
      try {
        const user = await getCurrentUser();
        if (!user) return set({ notes: [], loading: false });
        const mine = async () => live(await recordsOf(db.notes, user.id));
        const local = await mine();
        set({ notes: local, loading: local.length === 0 });
        if (!pull || !isOnline()) return set({ loading: false });
        await inBackground("Notes", async () => {
          await pullKind(noteKind, user.id, false);
          if (accountId() === undefined || accountId() === user.id) set({ notes: await mine() });
        });
        set({ loading: false });
      } catch (error) {
        set({ error: errorMessage(error), loading: false });
      }
    },

    addNote: (fields, folderId, wait = false) =>
      userAction(set, async () => {
        const user = await getCurrentUser();
        if (!user) throw new Error("User not authenticated");
        const id = fields.id ?? crypto.randomUUID();
        if (await db.notes.get(id)) {
          const { title, content, content_blocks, template_type } = fields;
          await get().updateNote(id, { title, content, content_blocks, template_type }, wait);
          return id;
        }
        const now = new Date();
        const note: Note = {
          content: "",
          tags: [],
          ...fields,
          id,
          user_id: user.id,
          content_format: "blocks",
          content_blocks: wrapBlocks(fields.content_blocks),
          created_at: now,
          updated_at: now,
          version: 1,
          synced: false,
        };
        if (note.content_blocks === undefined) delete note.content_blocks;
        await writeLocalFirst(target, note, "create", { wait });
        if (folderId) await useFolderStore.getState().addNoteToFolder(id, folderId);
        return id;
      }),

    updateNote: (id, changes, wait = false) =>
      userAction(set, async () => {
        const stored = await db.notes.get(id);
        if (!stored) throw new Error("Note not found");
        const edited: Note = {
          ...stored,
          ...changes,
          id,
          updated_at: new Date(),
          version: stored.version + 1,
          synced: false,
          content_format: "blocks",
        };
        if ("content_blocks" in changes) edited.content_blocks = wrapBlocks(changes.content_blocks);
        const note = withUnsyncedBase(stored, edited);
        await writeLocalFirst(target, note, "update", { wait });
      }),

    deleteNote: (id) =>
      userAction(set, async () => {
        const stored = await db.notes.get(id);
        if (!stored) return;
        const deletedAt = new Date();
        const note = { ...stored, deleted_at: deletedAt, synced: false };
        await writeLocalThenFlag(target, note, "delete", {
          queueData: { id, deleted_at: deletedAt },
          queueUser: stored.user_id,
        });
      }),

    async refreshNote(id) {
      try {
        const note = await db.notes.get(id);
        if (!note) return null;
        target.publish(note);
        return note;
      } catch (error) {
        set({ error: errorMessage(error) });
        return null;
      }
    },

    async syncNotes() {
      await inBackground("Sync", async () => {
        const user = await getCurrentUser();
        if (user) await replayKind(noteKind, user.id);
      });
    },
  };
});
