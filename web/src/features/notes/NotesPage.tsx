// The notes screen (/notes): the searchable, sortable list of note cards with the folder column,
// the template chooser of a new note, and the note editor in place of the list while a note or a
// template is open. `?id=` opens that note once the notes are loaded.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useSearchParams } from "react-router";
import { FolderTree as FolderIcon, Plus, Search } from "lucide-react";
import { toast } from "sonner";
import { useFolderStore, useNoteStore, type Note } from "../../store";
import { Button } from "../../ui/Button";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { Dialog, DialogContent, DialogTitle } from "../../ui/Dialog";
import { EmptyState } from "../../ui/EmptyState";
import { Input } from "../../ui/Input";
import { lazyLoad } from "../../ui/lazy";
import { PageLayout } from "../../ui/PageLayout";
import { PagedGrid } from "../../ui/PagedGrid";
import { Select } from "../../ui/Select";
import { FolderSelectorDialog } from "../organisation/FolderSelectorDialog";
import { FolderTree } from "../organisation/FolderTree";
import { NoteCard } from "./NoteCard";
import { createNoteFilter, sortNotes, type NoteSort } from "./noteList";
import type { NoteTemplate } from "./noteTemplates";
import { TemplateChooser } from "./TemplateChooser";

const NoteEditor = lazyLoad(() => import("./editor/NoteEditor"));

const SORTS = [
  ["date", "Date (récent)"],
  ["title", "Titre (A-Z)"],
] as const;

const NO_FOLDERS: string[] = [];
// A window's worth of cards: a search keystroke mounts no more than the screen shows; the next
// page follows as soon as the end of the grid is in view.
const NOTES_PAGE = 24;

type Open = { note?: Note; template?: NoteTemplate } | null;

export default function NotesPage() {
  const notes = useNoteStore((s) => s.notes);
  const loading = useNoteStore((s) => s.loading);
  const noteFolders = useFolderStore((s) => s.noteFolders);
  const folders = useFolderStore((s) => s.folders);
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<NoteSort>("date");
  const [folderId, setFolderId] = useState<string | undefined>();
  const [open, setOpen] = useState<Open>(null);
  const [choosing, setChoosing] = useState(false);
  const [foldersOpen, setFoldersOpen] = useState(false);
  const [organising, setOrganising] = useState<Note | null>(null);
  const [deleting, setDeleting] = useState<Note | null>(null);
  const [busy, setBusy] = useState(false);
  const [params, setParams] = useSearchParams();
  const linkedId = params.get("id");

  // A link opens its note as soon as the list holds it; an unknown id leaves the list shown.
  const linked = linkedId ? notes.find((n) => n.id === linkedId) : undefined;
  const current: Open = open ?? (linked ? { note: linked } : null);
  const editing = current !== null;

  useEffect(() => {
    if (!editing) void useNoteStore.getState().fetchNotes();
  }, [editing]);

  const inFolder = useMemo(() => {
    if (!folderId) return undefined;
    const ids = Object.entries(noteFolders)
      .filter(([, ids]) => ids.includes(folderId))
      .map(([noteId]) => noteId);
    return new Set(ids);
  }, [folderId, noteFolders]);
  const sorted = useMemo(() => sortNotes(notes, sort), [notes, sort]);
  const [filter] = useState(createNoteFilter);
  const visible = useMemo(
    () => filter(sorted, { search, inFolder }),
    [filter, sorted, search, inFolder],
  );
  const folderName = useMemo(() => new Map(folders.map((f) => [f.id, f.name])), [folders]);
  // Cards are memoised: a note in no folder gets the same empty list on every render.
  const namesOf = (note: Note) =>
    noteFolders[note.id]?.length
      ? noteFolders[note.id].flatMap((id) => folderName.get(id) ?? [])
      : NO_FOLDERS;

  const openNote = useCallback((note: Note) => setOpen({ note }), []);
  const close = useCallback(() => {
    setOpen(null);
    setParams((p) => (p.delete("id"), p), { replace: true });
  }, [setParams]);

  async function confirmDelete() {
    if (!deleting) return;
    setBusy(true);
    try {
      await useNoteStore.getState().deleteNote(deleting.id);
      setDeleting(null);
    } catch {
      // the dialog stays open
    } finally {
      setBusy(false);
    }
  }

  if (current) {
    return (
      <div className="h-[calc(100dvh-4rem)]">
        <NoteEditor
          note={current.note}
          template={current.template}
          folderId={folderId}
          onClose={close}
        />
      </div>
    );
  }

  const folderTree = (titleAs?: typeof DialogTitle) => (
    <FolderTree
      kind="note"
      titleAs={titleAs}
      selectedId={folderId}
      onSelect={(id) => {
        setFolderId(id);
        setFoldersOpen(false);
      }}
    />
  );

  return (
    <PageLayout
      title="Mes Notes"
      subtitle="Capturez vos idées et organisez votre pensée"
      aside={folderTree()}
      leading={
        <Button
          variant="outline"
          size="icon"
          className="lg:hidden"
          aria-label="Dossiers"
          onClick={() => setFoldersOpen(true)}
        >
          <FolderIcon />
        </Button>
      }
      actions={
        <Button onClick={() => setChoosing(true)}>
          <Plus /> Nouvelle note
        </Button>
      }
    >
      <div className="flex flex-wrap gap-2">
        <div className="relative min-w-48 flex-1">
          <Search className="absolute left-2.5 top-2.5 size-4 text-muted-foreground" aria-hidden />
          <Input
            type="search"
            value={search}
            placeholder="Rechercher une note..."
            aria-label="Rechercher une note"
            className="pl-8"
            onChange={(e) => setSearch(e.target.value)}
          />
        </div>
        <Select
          aria-label="Trier par"
          placeholder="Trier par"
          options={SORTS}
          value={sort}
          onChange={(e) => setSort(e.target.value as NoteSort)}
        />
      </div>
      {loading && notes.length === 0 ? (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3" aria-busy>
          {Array.from({ length: 6 }, (_, i) => (
            <div key={i} className="h-40 animate-pulse rounded-lg bg-muted" />
          ))}
        </div>
      ) : visible.length === 0 ? (
        search.trim() ? (
          <EmptyState
            title="Aucune note trouvée"
            description="Essayez de modifier votre recherche."
          />
        ) : (
          <EmptyState
            title="Aucune note"
            description="Commencez par créer votre première note pour capturer vos idées."
          />
        )
      ) : (
        <PagedGrid
          items={visible}
          resetKey={`${search}|${sort}|${folderId ?? ""}`}
          pageSize={NOTES_PAGE}
          className="grid gap-4 md:grid-cols-2 xl:grid-cols-3"
          moreLabel={(n) => `${n} notes de plus…`}
          render={(note) => (
            <NoteCard
              key={note.id}
              note={note}
              folderNames={namesOf(note)}
              onOpen={openNote}
              onOrganise={setOrganising}
              onDelete={setDeleting}
            />
          )}
        />
      )}

      <TemplateChooser
        open={choosing}
        onOpenChange={setChoosing}
        onChoose={(template) => setOpen({ template })}
      />
      <Dialog open={foldersOpen} onOpenChange={setFoldersOpen}>
        <DialogContent placement="left" aria-describedby={undefined}>
          {folderTree(DialogTitle)}
        </DialogContent>
      </Dialog>
      {organising && (
        <FolderSelectorDialog
          open
          itemId={organising.id}
          itemType="note"
          onClose={() => setOrganising(null)}
          onComplete={() => toast.success("Dossiers mis à jour")}
        />
      )}
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && !busy && setDeleting(null)}
        title="Supprimer la note"
        description="Êtes-vous sûr de vouloir supprimer cette note ? Cette action est irréversible."
        confirmLabel="Supprimer"
        busyLabel="Suppression..."
        busy={busy}
        onConfirm={() => void confirmDelete()}
      />
    </PageLayout>
  );
}
