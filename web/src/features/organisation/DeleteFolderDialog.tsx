// The confirmation before a folder and its whole subtree are deleted.
import { useState } from "react";
import { toast } from "sonner";
import { useFolderStore, type Folder } from "../../store";
import { Button } from "../../ui/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";

export function DeleteFolderDialog({
  folder,
  onClose,
}: {
  folder: Folder | null;
  onClose(): void;
}) {
  const [working, setWorking] = useState(false);
  async function confirm() {
    if (!folder) return;
    setWorking(true);
    try {
      await useFolderStore.getState().deleteFolder(folder.id);
      toast.success("Dossier supprimé avec succès");
      onClose();
    } catch {
      toast.error("Erreur lors de la suppression du dossier");
    } finally {
      setWorking(false);
    }
  }
  return (
    <Dialog open={folder !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent hideClose>
        <DialogHeader>
          <DialogTitle>Êtes-vous sûr ?</DialogTitle>
          <DialogDescription>
            Cette action est irréversible. Le dossier "{folder?.name}" et tous ses sous-dossiers
            seront définitivement supprimés.
          </DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Annuler
          </Button>
          <Button variant="destructive" disabled={working} onClick={confirm}>
            Supprimer
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
