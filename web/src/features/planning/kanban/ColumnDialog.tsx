// Creating or editing a column: title, one of six colours, an optional WIP limit (a positive whole
// number) and the done-column flag.
import { useId, useState } from "react";
import { toast } from "sonner";
import { useBoardStore, type BoardColumn } from "../../../store";
import { Button } from "../../../ui/Button";
import { cn } from "../../../ui/cn";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import { FormField } from "../../../ui/FormField";
import { Input } from "../../../ui/Input";

export const COLUMN_COLOURS = [
  ["Gris", "#64748b"],
  ["Bleu", "#3b82f6"],
  ["Vert", "#10b981"],
  ["Orange", "#f59e0b"],
  ["Violet", "#8b5cf6"],
  ["Rouge", "#ef4444"],
] as const;

const WIP_ERROR = "La limite WIP doit être un nombre entier positif";

/** The limit typed: undefined when empty, null when it is not a positive whole number. */
export function parseWipLimit(text: string): number | undefined | null {
  const trimmed = text.trim();
  if (!trimmed) return undefined;
  return /^\d+$/.test(trimmed) && Number(trimmed) >= 1 ? Number(trimmed) : null;
}

export interface ColumnDialogProps {
  open: boolean;
  onClose(): void;
  boardId: string;
  column?: BoardColumn;
}

export function ColumnDialog({ open, onClose, boardId, column }: ColumnDialogProps) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{column ? "Modifier la colonne" : "Nouvelle colonne"}</DialogTitle>
          <DialogDescription>
            {column
              ? "Modifiez les propriétés de cette colonne"
              : "Ajoutez une nouvelle colonne à votre board"}
          </DialogDescription>
        </DialogHeader>
        {open && <ColumnForm onClose={onClose} boardId={boardId} column={column} />}
      </DialogContent>
    </Dialog>
  );
}

/** The fields start from the edited column, or empty, blue, no limit, not a done column. */
function ColumnForm({ onClose, boardId, column }: Omit<ColumnDialogProps, "open">) {
  const id = useId();
  const [title, setTitle] = useState(column?.title ?? "");
  const [color, setColor] = useState<string>(column?.color ?? COLUMN_COLOURS[1][1]);
  const [wip, setWip] = useState(column?.wip_limit ? String(column.wip_limit) : "");
  const [done, setDone] = useState(column?.is_done_column ?? false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string>();

  async function save() {
    if (!title.trim()) return setError("Le titre est requis");
    const limit = parseWipLimit(wip);
    if (limit === null) return setError(WIP_ERROR);
    const fields = {
      title: title.trim(),
      color,
      wip_limit: limit ?? null,
      is_done_column: done,
    };
    setSaving(true);
    try {
      const store = useBoardStore.getState();
      if (column) await store.updateColumn(column.id, fields);
      else await store.createColumn({ ...fields, board_id: boardId });
      toast.success(column ? "Colonne mise à jour" : "Colonne créée");
      onClose();
    } catch {
      toast.error("Erreur lors de la sauvegarde");
    } finally {
      setSaving(false);
    }
  }

  return (
    <form
      className="grid gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <FormField label="Titre *" htmlFor={`${id}-title`}>
        <Input
          id={`${id}-title`}
          placeholder="Ex: En cours"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
        />
      </FormField>
      <FormField label="Couleur">
        <div className="flex flex-wrap gap-2" role="radiogroup" aria-label="Couleur">
          {COLUMN_COLOURS.map(([name, value]) => (
            <button
              key={value}
              type="button"
              role="radio"
              aria-checked={color === value}
              aria-label={name}
              title={name}
              onClick={() => setColor(value)}
              className={cn(
                "size-7 rounded-full border-2 border-transparent transition-transform",
                color === value && "scale-110 border-foreground",
              )}
              style={{ background: value }}
            />
          ))}
        </div>
      </FormField>
      <FormField
        label="Limite WIP (Work In Progress)"
        htmlFor={`${id}-wip`}
        hint="Nombre maximum de tâches autorisées dans cette colonne"
      >
        <Input
          id={`${id}-wip`}
          inputMode="numeric"
          placeholder="Illimité"
          value={wip}
          onChange={(e) => setWip(e.target.value)}
        />
      </FormField>
      <label className="flex items-start gap-2 text-sm">
        <input
          type="checkbox"
          className="mt-0.5 size-4"
          checked={done}
          onChange={(e) => setDone(e.target.checked)}
        />
        <span>
          Marquer automatiquement les tâches comme terminées
          <span className="block text-xs text-muted-foreground">
            Les tâches déplacées dans cette colonne seront automatiquement marquées comme complétées
          </span>
        </span>
      </label>
      {error && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      <DialogFooter>
        <Button type="button" variant="outline" onClick={onClose}>
          Annuler
        </Button>
        <Button type="submit" disabled={!title.trim() || saving}>
          {column ? "Mettre à jour" : "Créer"}
        </Button>
      </DialogFooter>
    </form>
  );
}
