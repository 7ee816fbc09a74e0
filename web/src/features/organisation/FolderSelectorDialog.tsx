// `FolderSelectorDialog`: files one task or note into folders with check boxes (a flat list of
// live folders). Saving adds the new links first, then removes the unticked ones.
import { useEffect, useState } from "react";
import { Folder as FolderIcon, Loader2 } from "lucide-react";
import { useFolderStore } from "../../store";
import { Button } from "../../ui/Button";
import { EmptyState } from "../../ui/EmptyState";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";

export interface FolderSelectorDialogProps {
  open: boolean;
  onClose(): void;
  itemId: string;
  itemType: "task" | "note";
  onComplete?(): void;
}

export function FolderSelectorDialog({
  open,
  onClose,
  itemId,
  itemType,
  onComplete,
}: FolderSelectorDialogProps) {
  const allFolders = useFolderStore((s) => s.folders);
  const loading = useFolderStore((s) => s.loading);
  const folders = allFolders.filter((f) => !f.deleted_at);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [saving, setSaving] = useState(false);
  const current = () => {
    const store = useFolderStore.getState();
    return itemType === "task" ? store.getTaskFolders(itemId) : store.getNoteFolders(itemId);
  };

  useEffect(() => {
    void useFolderStore.getState().fetchFolders();
  }, []);
  const [openedFor, setOpenedFor] = useState<string | null>(null);
  const opening = open ? itemId : null;
  if (openedFor !== opening) {
    // Each opening starts from the item's current folders.
    setOpenedFor(opening);
    if (open) setTicked(new Set(current()));
  }

  const toggle = (id: string) =>
    setTicked((set) => {
      const next = new Set(set);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  async function save() {
    setSaving(true);
    try {
      const store = useFolderStore.getState();
      const before = new Set(current());
      for (const id of ticked) {
        if (before.has(id)) continue;
        if (itemType === "task") await store.addTaskToFolder(itemId, id);
        else await store.addNoteToFolder(itemId, id);
      }
      for (const id of before) {
        if (ticked.has(id)) continue;
        if (itemType === "task") await store.removeTaskFromFolder(itemId, id);
        else await store.removeNoteFromFolder(itemId, id);
      }
      onComplete?.();
      onClose();
    } catch {
      // left open, as the store keeps the message
    } finally {
      setSaving(false);
    }
  }

  const noun = itemType === "task" ? "tâche" : "note";
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Organiser dans des dossiers</DialogTitle>
          <DialogDescription>
            Sélectionnez les dossiers pour organiser cette {noun}
          </DialogDescription>
        </DialogHeader>
        {loading && folders.length === 0 ? (
          <Loader2 className="mx-auto size-6 animate-spin" aria-label="Chargement" />
        ) : folders.length === 0 ? (
          <EmptyState
            className="p-6 text-sm"
            title="Aucun dossier disponible"
            description={`Créez des dossiers pour organiser vos ${noun}s`}
          />
        ) : (
          <ul className="grid max-h-80 gap-1 overflow-y-auto">
            {folders.map((folder) => (
              <li key={folder.id}>
                <label className="flex cursor-pointer items-start gap-2 rounded p-2 hover:bg-accent">
                  <input
                    type="checkbox"
                    checked={ticked.has(folder.id)}
                    onChange={() => toggle(folder.id)}
                  />
                  <FolderIcon className="mt-0.5 size-4 shrink-0" aria-hidden />
                  <span className="grid min-w-0">
                    <span className="truncate text-sm font-medium" title={folder.name}>
                      {folder.name}
                    </span>
                    {folder.description && (
                      <span className="break-words text-xs text-muted-foreground">
                        {folder.description}
                      </span>
                    )}
                  </span>
                </label>
              </li>
            ))}
          </ul>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Annuler
          </Button>
          <Button disabled={saving || folders.length === 0} onClick={save}>
            {saving ? "Enregistrement..." : "Enregistrer"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
