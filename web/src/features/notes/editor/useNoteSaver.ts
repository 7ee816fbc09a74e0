// What one save of the editor writes: the title, the markdown rendering and the wrapped block
// document, as an update of the open note or, the first time, a new note with a fresh id. It also
// notices when the open note was deleted on another device, and can bring it back.
import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import type { BlockNoteEditor } from "@blocknote/core";
import { serializeBlocks, useNoteStore, type Note, type WrappedBlocks } from "../../../store";
import { createMarkdownRenderer } from "./markdownRuns";

export interface NoteSaverInputs {
  editor: BlockNoteEditor;
  note?: Note;
  templateType?: string | null;
  folderId?: string;
  title: string;
  onSaved(doc: WrappedBlocks): void;
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve));

/** True for the backend's refusal of a request body above its size limit. */
function tooLarge(error: unknown): boolean {
  const { status, message } = (error ?? {}) as { status?: number; message?: string };
  return status === 413 || /too large/i.test(message ?? "");
}

export function useNoteSaver({
  editor,
  note,
  templateType,
  folderId,
  title,
  onSaved,
}: NoteSaverInputs) {
  const [noteId, setNoteId] = useState<string | null>(note?.id ?? null);
  const id = useRef(note?.id ?? null);
  const titleNow = useRef(title);
  const renderer = useMemo(
    () => createMarkdownRenderer((blocks) => editor.blocksToMarkdownLossy(blocks)),
    [editor],
  );
  useLayoutEffect(() => {
    titleNow.current = title;
  }, [title]);
  // The open note leaves the store's list only when a delete made elsewhere reached this device.
  const shown = useNoteStore((s) => (noteId ? s.notes.some((n) => n.id === noteId) : false));
  const [wasShown, setWasShown] = useState(false);
  if (shown && !wasShown) setWasShown(true);
  const deletedElsewhere = Boolean(noteId) && wasShown && !shown;

  async function save(manual: boolean): Promise<boolean> {
    // A snapshot, then its conversions in separate tasks, so that typing in a long note is never
    // held up by one long save; the markdown is rendered again only for the blocks that changed.
    const blocks = editor.document;
    const title = titleNow.current;
    await nextTask();
    const markdown = renderer.markdown(blocks);
    if (!title.trim() && !markdown.trim()) return false;
    await nextTask();
    const doc = serializeBlocks(blocks);
    await nextTask();
    const store = useNoteStore.getState();
    try {
      const fields = {
        title,
        content_format: "blocks" as const,
        content: markdown,
        content_blocks: doc,
      };
      if (id.current) {
        await store.updateNote(id.current, fields, true);
      } else {
        id.current = crypto.randomUUID();
        setNoteId(id.current);
        const first = { ...fields, id: id.current, title: title || "Note sans titre", tags: [] };
        await store.addNote({ ...first, template_type: templateType }, folderId, true);
      }
    } catch (error) {
      // The note is stored on this device whatever happened; only its trip to the service failed.
      if (tooLarge(error)) {
        toast.error("Note trop volumineuse pour le service", {
          description:
            "Elle reste enregistrée sur cet appareil, mais le service refuse un texte aussi long. " +
            "Raccourcissez-la ou découpez-la en plusieurs notes.",
        });
      }
      if (manual) throw error;
    }
    onSaved(doc);
    return true;
  }

  /** Takes back a note deleted elsewhere, with the text written here. */
  async function restore() {
    if (!id.current) return;
    try {
      await useNoteStore.getState().updateNote(id.current, { deleted_at: null });
      setWasShown(false);
      await save(true);
    } catch {
      toast.error("Erreur lors de l'enregistrement");
    }
  }

  /** Renders the opened document's markdown ahead, a block at a time, while `wanted` holds. */
  const primeMarkdown = (wanted: () => boolean) => renderer.prime(editor.document, wanted);

  return { noteId, save, deletedElsewhere, restore, primeMarkdown };
}
