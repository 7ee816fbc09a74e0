// The board settings: title and description ("Général"), the column list ("Colonnes") and the
// deletion of the board after a confirmation.
import { useId, useState } from "react";
import * as Tabs from "@radix-ui/react-tabs";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { toast } from "sonner";
import { useBoardStore, wipLimitOf, type BoardColumn } from "../../../store";
import { Badge } from "../../../ui/Badge";
import { Button } from "../../../ui/Button";
import { ConfirmDialog } from "../../../ui/ConfirmDialog";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import { FormField } from "../../../ui/FormField";
import { Input, Textarea } from "../../../ui/Input";
import { ColumnDialog } from "./ColumnDialog";
import { TabList } from "./TabList";

export interface BoardSettingsDialogProps {
  open: boolean;
  onClose(): void;
  boardId: string;
}

export default function BoardSettingsDialog({ open, onClose, boardId }: BoardSettingsDialogProps) {
  const id = useId();
  const board = useBoardStore((s) => s.boards.find((b) => b.id === boardId));
  const allColumns = useBoardStore((s) => s.columns);
  const columns = allColumns.filter((c) => c.board_id === boardId && !c.deleted_at);
  // The dialog is mounted when it opens: its fields start from the board as it is then.
  const [title, setTitle] = useState(() => board?.title ?? "");
  const [description, setDescription] = useState(() => board?.description ?? "");
  const [error, setError] = useState<string>();
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [columnDialog, setColumnDialog] = useState<{ column?: BoardColumn } | null>(null);

  async function save() {
    if (!title.trim()) return setError("Le titre est requis");
    setError(undefined);
    try {
      await useBoardStore.getState().updateBoard(boardId, {
        title: title.trim(),
        description: description.trim() || null,
      });
      toast.success("Board mis à jour");
    } catch {
      toast.error("Erreur lors de la mise à jour");
    }
  }

  async function remove() {
    setBusy(true);
    try {
      await useBoardStore.getState().deleteBoard(boardId);
      setConfirming(false);
      onClose();
      toast.success("Board supprimé");
    } catch {
      toast.error("Erreur lors de la suppression");
    } finally {
      setBusy(false);
    }
  }

  async function removeColumn(column: BoardColumn) {
    try {
      await useBoardStore.getState().deleteColumn(column.id);
      toast.success("Colonne supprimée");
    } catch {
      toast.error("Erreur lors de la suppression");
    }
  }

  if (!board) return null;
  return (
    <>
      <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
        <DialogContent size="wide">
          <DialogHeader>
            <DialogTitle>Paramètres du board</DialogTitle>
            <DialogDescription>
              Gérez les paramètres et les colonnes de votre board Kanban
            </DialogDescription>
          </DialogHeader>
          <Tabs.Root defaultValue="general" className="grid gap-4">
            <TabList
              tabs={[
                ["general", "Général"],
                ["columns", `Colonnes (${columns.length})`],
              ]}
            />
            <Tabs.Content value="general" className="grid gap-4">
              <FormField label="Titre du board *" htmlFor={`${id}-title`} error={error}>
                <Input
                  id={`${id}-title`}
                  value={title}
                  onChange={(e) => setTitle(e.target.value)}
                />
              </FormField>
              <FormField label="Description" htmlFor={`${id}-description`}>
                <Textarea
                  id={`${id}-description`}
                  placeholder="Description du board..."
                  value={description}
                  onChange={(e) => setDescription(e.target.value)}
                />
              </FormField>
              <FormField label="Couleur">
                <span className="flex items-center gap-2 text-sm">
                  <span className="size-5 rounded" style={{ background: board.color }} />
                  {board.color}
                </span>
              </FormField>
              {board.template_type && (
                <FormField label="Template">
                  <span className="text-sm">{board.template_type}</span>
                </FormField>
              )}
              <Button
                className="justify-self-start"
                disabled={!title.trim()}
                onClick={() => void save()}
              >
                Sauvegarder les modifications
              </Button>
              <div className="grid gap-2 rounded-md border border-destructive/50 p-4">
                <h4 className="font-semibold text-destructive">Zone de danger</h4>
                <p className="text-sm text-muted-foreground">
                  Supprimer ce board supprimera toutes ses colonnes et les liens vers les tâches
                </p>
                <Button
                  variant="destructive"
                  className="justify-self-start"
                  onClick={() => setConfirming(true)}
                >
                  Supprimer le board
                </Button>
              </div>
            </Tabs.Content>
            <Tabs.Content value="columns" className="grid gap-3">
              <Button className="justify-self-start" onClick={() => setColumnDialog({})}>
                <Plus /> Ajouter une colonne
              </Button>
              {columns.length === 0 && (
                <p className="text-sm text-muted-foreground">
                  Aucune colonne. Ajoutez-en une pour commencer.
                </p>
              )}
              <ul className="grid gap-2">
                {columns.map((column) => (
                  <li key={column.id} className="flex items-center gap-2 rounded border p-2">
                    <span className="size-3 rounded-full" style={{ background: column.color }} />
                    <span className="min-w-0 flex-1 truncate" title={column.title}>
                      {column.title}
                    </span>
                    {column.is_done_column && <Badge tone="green">Done</Badge>}
                    {wipLimitOf(column) && (
                      <span className="text-xs text-muted-foreground">
                        WIP Limit: {column.wip_limit}
                      </span>
                    )}
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={`Modifier ${column.title}`}
                      onClick={() => setColumnDialog({ column })}
                    >
                      <Pencil />
                    </Button>
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={`Supprimer ${column.title}`}
                      onClick={() => void removeColumn(column)}
                    >
                      <Trash2 />
                    </Button>
                  </li>
                ))}
              </ul>
            </Tabs.Content>
          </Tabs.Root>
        </DialogContent>
      </Dialog>
      <ColumnDialog
        open={Boolean(columnDialog)}
        onClose={() => setColumnDialog(null)}
        boardId={boardId}
        column={columnDialog?.column}
      />
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title="Êtes-vous sûr ?"
        description="Cette action est irréversible. Le board et toutes ses colonnes seront supprimés. Les tâches ne seront pas supprimées mais perdront leur lien avec ce board."
        confirmLabel="Supprimer"
        busy={busy}
        onConfirm={() => void remove()}
      />
    </>
  );
}
