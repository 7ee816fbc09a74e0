// Notes: local table `notes`, backend table `notes` read back through `notes_decrypted`, sync
// entries "note". Written locally first; the block document is stored wrapped and read back
// unwrapped. A delete is soft on every path, the replay's included, so a note's shares and
// comments survive a delete made offline just as they survive one made online. Once the backend
// has taken a write, it gets its audit entry and, when its text changed, a new embedding.
import { db } from "../db";
import { prepareForSupabase, transformSupabaseNote } from "../mapping";
import { deserializeBlocks } from "../blocks";
import type { Note } from "../records";
import { alreadyStored, type EntityKind, type Row } from "./kind";
import { auditService, triggerEmbeddingGeneration } from "./outcalls";

/** What the note looked like before its unsent change (as far as that change touched it). */
const before = (note: Note): Row => ({
  ...(note as unknown as Row),
  ...(note.unsynced_base ?? {}),
});

/** A note row as stored locally: its block document unwrapped when readable. */
export function noteFromRow(row: Row): Note {
  const note = transformSupabaseNote(row);
  if (note.content_blocks !== undefined && note.content_blocks !== null) {
    note.content_blocks = deserializeBlocks(note.content_blocks) ?? note.content_blocks;
  }
  return note;
}

export const noteKind: EntityKind<Note> = {
  entityType: "note",
  table: db.notes,
  remoteTable: "notes",
  readView: "notes_decrypted",
  returning: "id,user_id,version,created_at,updated_at,deleted_at",
  pullOrder: { column: "updated_at", ascending: false },
  writeVariant: "localFirst",
  fromRow: noteFromRow,
  toRow: (note) => prepareForSupabase(note),
  // A row never replaces a note whose delete is queued, nor an unsent or newer local version.
  takesRow: (local, row, pendingDelete) =>
    !pendingDelete &&
    (!local || (local.synced !== false && row.version >= local.version)) &&
    !alreadyStored(local, row),
  replay: { queue: true },
  history: {
    resourceType: "note",
    snapshot: (n) => ({ title: n.title, content: n.content, tags: n.tags }),
  },
  label: (note) => (typeof note.title === "string" && note.title ? note.title : String(note.id)),
  afterPush(notes, operation) {
    auditService.logMany(
      notes.map((note) => ({
        action: operation,
        entity_type: "note",
        entity_id: note.id,
        old_values:
          operation === "create"
            ? undefined
            : operation === "delete"
              ? { title: before(note).title }
              : { title: before(note).title, content: before(note).content },
        new_values:
          operation === "create"
            ? { title: note.title, template_type: note.template_type ?? null }
            : operation === "update"
              ? { title: note.title, content: note.content }
              : undefined,
      })),
    );
    // Only text worth searching asks for a new embedding; a changed template type does not.
    for (const note of notes) {
      const base = note.unsynced_base ?? {};
      const textChanged = ("title" in base && note.title) || ("content" in base && note.content);
      if (operation === "create" || (operation === "update" && textChanged)) {
        triggerEmbeddingGeneration("note", note.id);
      }
    }
  },
};
