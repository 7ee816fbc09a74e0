// The delete confirmation of a task ("Supprimer la tâche"): runs `deleteTask` and closes; a
// failure keeps it open and reports through `onError` when the caller wants a message.
import { useState } from "react";
import { useTaskStore } from "../../store";
import { ConfirmDialog } from "../../ui/ConfirmDialog";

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
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Supprimer la tâche"
      description="Êtes-vous sûr de vouloir supprimer cette tâche ? Cette action est irréversible."
      confirmLabel="Supprimer"
      busyLabel="Suppression..."
      busy={deleting}
      onConfirm={confirm}
    />
  );
}
