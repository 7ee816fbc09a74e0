// One note in the notes list: title, date, excerpt, folder badges, length and sync state, with the
// buttons to file it into folders, open it and delete it. A click anywhere else opens it.
import { memo, type MouseEvent } from "react";
import { FileText, Folder as FolderIcon, FolderInput, Pencil, Trash2 } from "lucide-react";
import type { Note } from "../../store";
import { Badge } from "../../ui/Badge";
import { Button } from "../../ui/Button";
import { excerpt } from "./noteList";

const MAX_BADGES = 3;

const dateFormat = new Intl.DateTimeFormat("fr-FR", {
  day: "numeric",
  month: "short",
  year: "numeric",
});

export interface NoteCardProps {
  note: Note;
  folderNames: string[];
  onOpen(note: Note): void;
  onOrganise(note: Note): void;
  onDelete(note: Note): void;
}

export const NoteCard = memo(function NoteCard({
  note,
  folderNames,
  onOpen,
  onOrganise,
  onDelete,
}: NoteCardProps) {
  const action = (run: (note: Note) => void) => (event: MouseEvent) => {
    event.stopPropagation();
    run(note);
  };
  const content = note.content ?? "";
  return (
    <article
      data-testid="note-card"
      className="grid cursor-pointer grid-cols-[minmax(0,1fr)] content-start gap-2 rounded-lg border bg-card p-4 transition-shadow hover:shadow-md"
      onClick={() => onOpen(note)}
    >
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h3 className="truncate font-semibold" title={note.title || "Note sans titre"}>
            {note.title || "Note sans titre"}
          </h3>
          <p className="text-xs text-muted-foreground">{dateFormat.format(note.updated_at)}</p>
        </div>
        <div className="flex shrink-0">
          <Button variant="ghost" size="icon" aria-label="Organiser" onClick={action(onOrganise)}>
            <FolderInput />
          </Button>
          <Button variant="ghost" size="icon" aria-label="Modifier" onClick={action(onOpen)}>
            <Pencil />
          </Button>
          <Button variant="ghost" size="icon" aria-label="Supprimer" onClick={action(onDelete)}>
            <Trash2 />
          </Button>
        </div>
      </div>
      {content && <p className="line-clamp-3 text-sm text-muted-foreground">{excerpt(content)}</p>}
      {folderNames.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {folderNames.slice(0, MAX_BADGES).map((name, i) => (
            <Badge key={i} tone="outline">
              <FolderIcon className="mr-1 inline size-3" aria-hidden />
              {name}
            </Badge>
          ))}
          {folderNames.length > MAX_BADGES && (
            <Badge tone="outline">+{folderNames.length - MAX_BADGES}</Badge>
          )}
        </div>
      )}
      <div className="flex items-center gap-2 text-xs text-muted-foreground">
        <FileText className="size-3" aria-hidden />
        {content.length} caractères
        {!note.synced && <Badge tone="yellow">Non synchronisé</Badge>}
      </div>
    </article>
  );
});
