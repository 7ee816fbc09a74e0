// The note editor: one note's title and block document (BlockNote), saved one second after the
// last change, the AI writing commands, and the note's live channel; the header also holds the
// entry points of voice notes, tags, sharing and comments. Loaded in its own chunk.
import "@blocknote/mantine/style.css";
import { useEffect, useRef, useState } from "react";
import { ArrowLeft, Save } from "lucide-react";
import { toast } from "sonner";
import { BlockNoteView } from "@blocknote/mantine";
import { useCreateBlockNote } from "@blocknote/react";
import type { PartialBlock } from "@blocknote/core";
import { deserializeBlocks, useNoteStore, type Note } from "../../../store";
import { joinNoteChannel, type NoteChannel } from "../../../store/entities/noteChannel";
import { resolvedTheme, useTheme } from "../../../frame/theme";
import { Alert } from "../../../ui/Alert";
import { Badge } from "../../../ui/Badge";
import { Button } from "../../../ui/Button";
import { Input } from "../../../ui/Input";
import type { NoteTemplate } from "../noteTemplates";
import { AiMenu } from "./AiMenu";
import { ShareAndComments, TagsToggle, VoiceNoteButton } from "./ComingSoon";
import { saveStatus } from "./saveStatus";
import { TaskPreviewDialog } from "./TaskPreviewDialog";
import { useAutosave } from "./useAutosave";
import { focusSoon } from "./focusSoon";
import { LOCAL_ENGINE_NOTE, useAiCommand } from "./useAiCommand";
import { useNoteSaver } from "./useNoteSaver";
import { useHeadingKeys } from "./useHeadingKeys";

export interface NoteEditorProps {
  note?: Note;
  template?: NoteTemplate;
  folderId?: string;
  onClose?(): void;
}

export default function NoteEditor({ note, template, folderId, onClose }: NoteEditorProps) {
  const initial = deserializeBlocks(note?.content_blocks);
  const editor = useCreateBlockNote({
    initialContent: initial?.length ? (initial as PartialBlock[]) : undefined,
  });
  const [title, setTitle] = useState(note?.title ?? template?.defaultTitle ?? "");
  const [lastSaved, setLastSaved] = useState<Date | null>(note?.updated_at ?? null);
  const theme = resolvedTheme(useTheme((s) => s.theme));
  const loading = useRef(true); // document replacements while opening are not edits
  const channel = useRef<NoteChannel | null>(null);

  const saver = useNoteSaver({
    editor,
    note,
    templateType: note?.template_type ?? template?.id,
    folderId,
    title,
    onSaved: (doc) => {
      setLastSaved(new Date());
      channel.current?.send(doc);
    },
  });
  const autosave = useAutosave(saver.save);
  const ai = useAiCommand({ editor, title, openedTitle: note?.title || undefined });
  const onHeadingKey = useHeadingKeys(editor);

  // Opening: the stored note (re-read locally), else the template's content.
  useEffect(() => {
    let cancelled = false;
    const load = (blocks: unknown[] | undefined, markdown: string) => {
      const parsed = blocks?.length
        ? (blocks as PartialBlock[])
        : markdown.trim()
          ? editor.tryParseMarkdownToBlocks(markdown)
          : [{ type: "paragraph" as const }];
      editor.replaceBlocks(editor.document, parsed);
    };
    void (async () => {
      if (note) {
        const stored = await useNoteStore.getState().refreshNote(note.id);
        if (cancelled || !stored) return;
        setTitle(stored.title);
        setLastSaved(stored.updated_at);
        load(deserializeBlocks(stored.content_blocks), stored.content ?? "");
      } else if (template) {
        load(undefined, template.defaultContent);
        if (template.defaultTitle.trim() || template.defaultContent.trim()) autosave.changed();
      }
    })().finally(() => {
      loading.current = false;
      if (!cancelled) void saver.primeMarkdown(() => !cancelled);
    });
    const focus = focusSoon(editor);
    return () => {
      cancelled = true;
      clearTimeout(focus);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- opening runs once per editor
  }, []);

  // The live channel of the saved note: documents other editors saved replace ours while we
  // have no change of our own waiting.
  const noteId = saver.noteId;
  const hasPendingChange = autosave.pending;
  useEffect(() => {
    if (!noteId) return;
    channel.current = joinNoteChannel(noteId, (doc) => {
      if (hasPendingChange()) return;
      loading.current = true;
      editor.replaceBlocks(editor.document, doc.blocks as PartialBlock[]);
      loading.current = false;
    });
    return () => {
      channel.current?.leave();
      channel.current = null;
    };
  }, [noteId, editor, hasPendingChange]);

  async function manualSave() {
    try {
      if (await autosave.saveNow()) toast.success("Note enregistrée");
    } catch {
      toast.error("Erreur lors de l'enregistrement");
    }
  }

  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="flex flex-wrap items-center gap-2 border-b px-4 py-2">
        {onClose && (
          <Button variant="ghost" size="icon" title="Retour" aria-label="Retour" onClick={onClose}>
            <ArrowLeft />
          </Button>
        )}
        <Input
          value={title}
          placeholder="Sans titre"
          aria-label="Titre"
          className="h-10 min-w-40 flex-1 border-none text-xl font-semibold shadow-none"
          onChange={(e) => {
            setTitle(e.target.value);
            autosave.changed();
          }}
        />
        <Badge tone="outline" data-testid="save-status">
          {saveStatus(autosave.saving, lastSaved)}
        </Badge>
        <AiMenu
          running={ai.running}
          selection={ai.selection}
          onOpen={ai.captureSelection}
          onCommand={(command) => void ai.run(command)}
        />
        <VoiceNoteButton saved={noteId !== null} />
        <TagsToggle />
        <Button
          size="sm"
          title="Enregistrer maintenant"
          disabled={autosave.saving}
          onClick={() => void manualSave()}
        >
          <Save /> {autosave.saving ? "Enregistrement..." : "Enregistrer"}
        </Button>
        {noteId !== null && <ShareAndComments />}
      </header>
      {saver.deletedElsewhere && (
        <Alert tone="warning" className="mx-4 mt-2 flex flex-wrap items-center gap-2">
          Cette note a été supprimée sur un autre appareil. Votre texte est conservé ici.
          <Button size="sm" variant="outline" onClick={() => void saver.restore()}>
            Restaurer la note
          </Button>
        </Alert>
      )}
      <div
        className="min-h-0 flex-1 overflow-y-auto py-4"
        onKeyDownCapture={onHeadingKey}
        onClick={(e) => e.target === e.currentTarget && editor.focus()}
      >
        <BlockNoteView
          editor={editor}
          theme={theme}
          onChange={() => {
            if (!loading.current) autosave.changed();
          }}
        />
      </div>
      <TaskPreviewDialog
        tasks={ai.tasks}
        open={ai.tasks.length > 0}
        onOpenChange={(open) => !open && ai.clearTasks()}
        onSaved={() => {
          toast.success("Tâches créées avec succès");
          ai.clearTasks();
        }}
        notice={ai.localEngine ? LOCAL_ENGINE_NOTE : undefined}
      />
    </div>
  );
}
