// The note store as far as synchronisation needs it: notes in OrvantaDB's `notes` table, written
// locally first and mirrored in the background to the backend table `notes` (read back through
// `notes_decrypted`), with "note" sync entries in `syncQueue` for writes the backend did not take.
import { create } from "zustand";
import { db } from "../db";
import { getCurrentUser, getSupabase } from "../supabase";
import { isOnline } from "../platform";
import { prepareForSupabase } from "../mapping";
import { replayQueue } from "../syncQueue";
import { mergeNoteRows, noteFromRow, pendingNoteDeletes, selectNoteRows } from "../pull";
import { wrapBlocks } from "../blocks";
import {
  check,
  errorMessage,
  inBackground,
  userAction,
  withRecord,
  withoutRecord,
  type EntityState,
} from "../entityStore";
import { writeLocalFirst, writeLocalThenFlag, type MirrorTarget } from "../writePath";
import type { Note, SyncOperation } from "../records";
import { useFolderStore } from "./folderStore";

export type NewNote = Pick<Note, "title"> &
  Partial<
    Pick<Note, "id" | "content" | "content_blocks" | "content_format" | "template_type" | "tags">
  >;

interface NoteState extends EntityState {
  notes: Note[];
  fetchNotes(): Promise<void>;
  addNote(fields: NewNote, folderId?: string, wait?: boolean): Promise<string>;
  updateNote(id: string, changes: Partial<Note>, wait?: boolean): Promise<void>;
  deleteNote(id: string): Promise<void>;
  syncNotes(): Promise<void>;
}

async function readBackNote(id: string): Promise<Note> {
  const row = check(await getSupabase().from("notes_decrypted").select("*").eq("id", id).single());
  return noteFromRow(row as Record<string, unknown>);
}

async function pushNote(note: Note, operation: SyncOperation): Promise<Note | void> {
  const notes = getSupabase().from("notes");
  if (operation === "delete") {
    check(await notes.update({ deleted_at: note.deleted_at!.toISOString() }).eq("id", note.id));
    return;
  }
  let payload = prepareForSupabase(note);
  if (operation === "update") {
    // A note written under another session's user id is taken over by the signed-in user.
    const user = await getCurrentUser();
    if (!user) throw new Error("User not authenticated");
    if (user.id !== note.user_id) {
      payload = { ...payload, user_id: user.id };
      await db.notes.update(note.id, { user_id: user.id });
    }
  }
  check(operation === "create" ? await notes.insert(payload) : await notes.upsert(payload));
  return readBackNote(note.id);
}

export const useNoteStore = create<NoteState>()((set, get) => {
  const target: MirrorTarget<Note> = {
    entityType: "note",
    table: db.notes,
    push: pushNote,
    publish: (note) =>
      set({
        notes: note.deleted_at
          ? withoutRecord(get().notes, note.id)
          : withRecord(get().notes, note),
      }),
  };
  const live = (notes: Note[]) => notes.filter((note) => !note.deleted_at);

  return {
    notes: [],
    loading: false,
    error: null,

    async fetchNotes() {
      set({ error: null });
      try {
        const local = await db.notes.toArray();
        set({ notes: live(local), loading: local.length === 0 });
        if (!isOnline()) return set({ loading: false });
        await inBackground("Notes", async () => {
          if (!(await getCurrentUser())) return;
          const rows = await selectNoteRows();
          const { put, remove } = mergeNoteRows(local, rows, await pendingNoteDeletes());
          await db.transaction("rw", db.notes, async () => {
            await db.notes.bulkPut(put);
            await db.notes.bulkDelete(remove);
          });
          set({ notes: live(await db.notes.toArray()) });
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
        const note: Note = {
          ...stored,
          ...changes,
          id,
          updated_at: new Date(),
          version: stored.version + 1,
          synced: false,
          content_format: "blocks",
        };
        if ("content_blocks" in changes) note.content_blocks = wrapBlocks(changes.content_blocks);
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
        });
      }),

    async syncNotes() {
      await inBackground("Sync", async () => {
        if (!(await getCurrentUser())) return;
        await replayQueue("note", async (entry) => {
          const notes = getSupabase().from("notes");
          const payload = prepareForSupabase(entry.data);
          if (entry.operation === "delete") {
            check(await notes.delete().eq("id", entry.entity_id));
            return;
          }
          if (entry.operation === "create") check(await notes.upsert(payload).select());
          else check(await notes.update(payload).eq("id", entry.entity_id).select().single());
          await db.notes.update(entry.entity_id, { synced: true });
        });
      });
    },
  };
});
