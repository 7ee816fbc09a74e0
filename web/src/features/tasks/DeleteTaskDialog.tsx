// The delete confirmation of a task ("Supprimer la tâche"): runs `deleteTask` and closes; a
// failure keeps it open and reports through `onError` when the caller wants a message.
import { useState } from "react";
import { useTaskStore } from "../../store";
import { Button } from "../../ui/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";

export interface DeleteTaskDialogProps {
  taskId: string;
  open: boolean;
  onOpenChange(open: boolean): void;
  onDeleted?(): void;
  onError?(): void;
}

export function DeleteTaskDialog({
  taskId,
  open,
  onOpenChange,
  onDeleted,
  onError,
}: DeleteTaskDialogProps) {
  const [deleting, setDeleting] = useState(false);
  async function confirm() {
    setDeleting(true);
    try {
      await useTaskStore.getState().deleteTask(taskId);
      onOpenChange(false);
      onDeleted?.();
    } catch {
      onError?.();
    } finally {
      setDeleting(false);
    }
  }
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent hideClose>
        <DialogHeader>
          <DialogTitle>Supprimer la tâche</DialogTitle>
          <DialogDescription>
            Êtes-vous sûr de vouloir supprimer cette tâche ? Cette action est irréversible.
          </DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Annuler
          </Button>
          <Button variant="destructive" disabled={deleting} onClick={confirm}>
            {deleting ? "Suppression..." : "Supprimer"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
