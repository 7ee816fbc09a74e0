// The confirmation before a folder and its whole subtree are deleted.
import { useState } from "react";
import { toast } from "sonner";
import { useFolderStore, type Folder } from "../../store";
import { ConfirmDialog } from "../../ui/ConfirmDialog";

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
    <ConfirmDialog
      open={folder !== null}
      onOpenChange={(open) => !open && onClose()}
      title="Êtes-vous sûr ?"
      description={`Cette action est irréversible. Le dossier "${folder?.name}" et tous ses sous-dossiers seront définitivement supprimés.`}
      confirmLabel="Supprimer"
      busy={working}
      onConfirm={confirm}
    />
  );
}
