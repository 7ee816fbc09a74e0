// The folder create-and-edit dialog: name (required) and description; creating files the new
// folder under the parent chosen when the dialog was opened.
import { useState, type FormEvent } from "react";
import { useFolderStore, type Folder } from "../../store";
import { Button } from "../../ui/Button";
import { FormField } from "../../ui/FormField";
import { Input, Textarea } from "../../ui/Input";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";

export interface FolderDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The folder being edited; absent for a new folder. */
  folder?: Folder;
  parentId?: string | null;
}

export function FolderDialog({ open, onOpenChange, folder, parentId }: FolderDialogProps) {
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [saving, setSaving] = useState(false);
  const [openedFor, setOpenedFor] = useState<Folder | undefined | false>(false);
  const target = open ? folder : false;
  if (openedFor !== target) {
    // A fresh opening (or another folder) starts from that folder's values.
    setOpenedFor(target);
    if (open) {
      setName(folder?.name ?? "");
      setDescription(folder?.description ?? "");
    }
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!name.trim()) return;
    setSaving(true);
    try {
      const store = useFolderStore.getState();
      if (folder) {
        await store.updateFolder(folder.id, {
          name: name.trim(),
          description: description || null,
        });
      } else {
        await store.addFolder({
          name: name.trim(),
          description: description || null,
          parent_folder_id: parentId ?? null,
        });
      }
      setName("");
      setDescription("");
      onOpenChange(false);
    } catch {
      // left open: the store holds the message
    } finally {
      setSaving(false);
    }
  }

  const label = folder
    ? saving
      ? "Modification..."
      : "Modifier"
    : saving
      ? "Création..."
      : "Créer";
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{folder ? "Modifier le dossier" : "Nouveau dossier"}</DialogTitle>
            <DialogDescription>
              {folder
                ? "Modifiez les informations du dossier"
                : "Créez un nouveau dossier pour organiser vos notes et tâches"}
            </DialogDescription>
          </DialogHeader>
          <FormField label="Nom du dossier *" htmlFor="folder-name">
            <Input
              id="folder-name"
              required
              placeholder="Ex: Projets personnels"
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          </FormField>
          <FormField label="Description" htmlFor="folder-description">
            <Textarea
              id="folder-description"
              rows={3}
              placeholder="Description optionnelle du dossier..."
              value={description}
              onChange={(e) => setDescription(e.target.value)}
            />
          </FormField>
          <DialogFooter>
            <Button variant="outline" onClick={() => onOpenChange(false)}>
              Annuler
            </Button>
            <Button type="submit" disabled={saving || !name.trim()}>
              {label}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
