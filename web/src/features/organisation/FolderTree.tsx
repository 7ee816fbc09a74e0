// `FolderTree`: the folder column beside the task and note lists. Selects a folder (or all items),
// creates, edits and deletes folders, and moves them by drag and drop (@dnd-kit), refusing a drop
// below the dragged folder's own subtree.
import { useEffect, useState, type ElementType, type ReactNode } from "react";
import {
  DndContext,
  PointerSensor,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import {
  ChevronDown,
  ChevronRight,
  Folder as FolderIcon,
  Loader2,
  MoreHorizontal,
  Plus,
} from "lucide-react";
import { toast } from "sonner";
import { useFolderStore, type Folder } from "../../store";
import { isWithin, liveChildren, liveRoots } from "../../store/entities/folderTree";
import { Button } from "../../ui/Button";
import { cn } from "../../ui/cn";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "../../ui/DropdownMenu";
import { FolderDialog } from "./FolderDialog";
import { DeleteFolderDialog } from "./DeleteFolderDialog";

export interface FolderTreeProps {
  onSelect(folderId: string | undefined): void;
  selectedId?: string;
  kind: "task" | "note";
  /** The element of the "Dossiers" heading: a side sheet passes its own title. */
  titleAs?: ElementType<{ className?: string; children?: ReactNode }>;
}

const ALL_ITEMS = "folder-tree:all";

type DialogState = { folder?: Folder; parentId?: string | null } | null;

export function FolderTree({ onSelect, selectedId, kind, titleAs: Title = "h2" }: FolderTreeProps) {
  const folders = useFolderStore((s) => s.folders);
  const loading = useFolderStore((s) => s.loading);
  const [unfolded, setUnfolded] = useState<Set<string>>(new Set());
  const [dialog, setDialog] = useState<DialogState>(null);
  const [deleting, setDeleting] = useState<Folder | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 5 } }));
  const nouns = kind === "task" ? "tâches" : "notes";

  useEffect(() => {
    void useFolderStore.getState().fetchFolders();
  }, []);

  async function onDragEnd({ active, over }: DragEndEvent) {
    if (!over || active.id === over.id) return;
    const dragged = String(active.id);
    const target = over.id === ALL_ITEMS ? null : String(over.id);
    if (target && isWithin(useFolderStore.getState().folders, target, dragged)) {
      toast.error("Impossible de déplacer un dossier dans l'un de ses sous-dossiers");
      return;
    }
    try {
      await useFolderStore.getState().updateFolder(dragged, { parent_folder_id: target });
      toast.success("Dossier déplacé avec succès");
    } catch {
      toast.error("Erreur lors du déplacement du dossier");
    }
  }

  const toggle = (id: string) =>
    setUnfolded((set) => {
      const next = new Set(set);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  function rows(parent: Folder[], depth: number): ReactNode {
    return parent.map((folder) => {
      const children = liveChildren(folders, folder.id);
      return (
        <li key={folder.id}>
          <FolderRow
            folder={folder}
            depth={depth}
            hasChildren={children.length > 0}
            open={unfolded.has(folder.id)}
            selected={selectedId === folder.id}
            onToggle={() => toggle(folder.id)}
            onSelect={() => onSelect(folder.id)}
            onAddChild={() => setDialog({ parentId: folder.id })}
            onEdit={() => setDialog({ folder })}
            onDelete={() => setDeleting(folder)}
          />
          {unfolded.has(folder.id) && children.length > 0 && <ul>{rows(children, depth + 1)}</ul>}
        </li>
      );
    });
  }

  const roots = liveRoots(folders);
  return (
    // One column that never grows past its container: long names truncate instead.
    <nav aria-label="Dossiers" className="grid grid-cols-1 gap-2 text-sm">
      <div className="flex items-center justify-between">
        <Title className="text-base font-semibold leading-none">Dossiers</Title>
        <Button
          variant="ghost"
          size="icon"
          aria-label="Nouveau dossier"
          onClick={() => setDialog({ parentId: null })}
        >
          <Plus />
        </Button>
      </div>
      {loading && folders.length === 0 ? (
        <Loader2 className="mx-auto size-5 animate-spin" aria-label="Chargement" />
      ) : (
        <DndContext sensors={sensors} onDragEnd={onDragEnd}>
          <AllItemsEntry
            label={`Tous les ${nouns}`}
            selected={!selectedId}
            onSelect={() => onSelect(undefined)}
          />
          {roots.length === 0 ? (
            <div className="px-3 py-2 text-muted-foreground">
              <p className="font-medium text-foreground">Aucun dossier</p>
              <p>Créez-en un pour organiser vos {nouns}</p>
            </div>
          ) : (
            <ul>{rows(roots, 0)}</ul>
          )}
        </DndContext>
      )}
      <p className="text-xs text-muted-foreground">
        <strong>Astuce:</strong> Glissez-déposez les dossiers pour les réorganiser et créer une
        hiérarchie.
      </p>
      <FolderDialog
        open={dialog !== null}
        onOpenChange={(open) => !open && setDialog(null)}
        folder={dialog?.folder}
        parentId={dialog?.parentId}
      />
      <DeleteFolderDialog folder={deleting} onClose={() => setDeleting(null)} />
    </nav>
  );
}

function AllItemsEntry({
  label,
  selected,
  onSelect,
}: {
  label: string;
  selected: boolean;
  onSelect(): void;
}) {
  const { setNodeRef, isOver } = useDroppable({ id: ALL_ITEMS });
  return (
    <button
      ref={setNodeRef}
      type="button"
      onClick={onSelect}
      aria-current={selected}
      className={cn(
        "truncate rounded px-3 py-1.5 text-left hover:bg-accent",
        selected && "bg-accent font-medium",
        isOver && "outline outline-2 outline-primary",
      )}
    >
      {label}
    </button>
  );
}

interface FolderRowProps {
  folder: Folder;
  depth: number;
  hasChildren: boolean;
  open: boolean;
  selected: boolean;
  onToggle(): void;
  onSelect(): void;
  onAddChild(): void;
  onEdit(): void;
  onDelete(): void;
}

function FolderRow({ folder, depth, hasChildren, open, selected, ...actions }: FolderRowProps) {
  const drag = useDraggable({ id: folder.id });
  const drop = useDroppable({ id: folder.id });
  return (
    <div
      ref={(node) => {
        drag.setNodeRef(node);
        drop.setNodeRef(node);
      }}
      {...drag.attributes}
      {...drag.listeners}
      role="treeitem"
      aria-selected={selected}
      aria-label={folder.name}
      data-folder-id={folder.id}
      onClick={actions.onSelect}
      style={{ paddingLeft: 12 + depth * 16 }}
      className={cn(
        "group flex min-w-0 cursor-pointer items-center gap-1 rounded py-1.5 pr-1 hover:bg-accent",
        selected && "bg-accent font-medium",
        drag.isDragging && "opacity-50",
        drop.isOver && !drag.isDragging && "outline outline-2 outline-primary",
      )}
    >
      {hasChildren ? (
        <button
          type="button"
          className="shrink-0"
          aria-label={open ? "Replier" : "Déplier"}
          onClick={(e) => {
            e.stopPropagation();
            actions.onToggle();
          }}
        >
          {open ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}
        </button>
      ) : (
        <span className="w-4 shrink-0" />
      )}
      <FolderIcon
        className="size-4 shrink-0"
        aria-hidden
        style={folder.color ? { color: folder.color } : undefined}
      />
      <span className="min-w-0 flex-1 truncate" title={folder.name} data-folder-name>
        {folder.name}
      </span>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <button
            type="button"
            aria-label={`Actions du dossier ${folder.name}`}
            className="shrink-0 rounded p-0.5 opacity-0 group-hover:opacity-100 focus:opacity-100"
            onClick={(e) => e.stopPropagation()}
          >
            <MoreHorizontal className="size-4" />
          </button>
        </DropdownMenuTrigger>
        <DropdownMenuContent onClick={(e) => e.stopPropagation()}>
          <DropdownMenuItem onSelect={actions.onAddChild}>Ajouter sous-dossier</DropdownMenuItem>
          <DropdownMenuItem onSelect={actions.onEdit}>Modifier</DropdownMenuItem>
          <DropdownMenuItem className="text-destructive" onSelect={actions.onDelete}>
            Supprimer
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}
