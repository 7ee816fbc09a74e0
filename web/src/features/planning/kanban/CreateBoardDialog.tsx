// Board creation: one of the three templates, an optional title.
import { useId, useState } from "react";
import { toast } from "sonner";
import { BOARD_TEMPLATES, useBoardStore, type BoardTemplateKey } from "../../../store";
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

const CHOICES: { key: BoardTemplateKey; title: string; text: string; accent: string }[] = [
  {
    key: "scrum",
    title: "Scrum Board",
    text: "Backlog, To Do, In Progress, Review, Done",
    accent: "#3b82f6",
  },
  { key: "kanban", title: "Kanban Board", text: "To Do, In Progress, Done", accent: "#10b981" },
  {
    key: "custom",
    title: "Custom Board",
    text: "To Do, Done (personnalisable)",
    accent: "#8b5cf6",
  },
];

export interface CreateBoardDialogProps {
  open: boolean;
  onClose(): void;
}

export default function CreateBoardDialog({ open, onClose }: CreateBoardDialogProps) {
  const id = useId();
  const [choice, setChoice] = useState<(typeof CHOICES)[number] | null>(null);
  const [title, setTitle] = useState("");
  const [creating, setCreating] = useState(false);

  const close = () => {
    setChoice(null);
    setTitle("");
    onClose();
  };

  async function create() {
    if (!choice) return;
    setCreating(true);
    try {
      const store = useBoardStore.getState();
      const board = await store.createFromTemplate(choice.key, title.trim() || undefined);
      store.setCurrentBoard(board.id);
      const count = BOARD_TEMPLATES[choice.key].columns.length;
      close();
      toast.success("Board créé avec succès", {
        description: `${board.title} a été créé avec ${count} colonnes`,
      });
    } catch {
      toast.error("Erreur lors de la création du board");
    } finally {
      setCreating(false);
    }
  }

  return (
    <Dialog open={open} onOpenChange={(next) => !next && close()}>
      <DialogContent size="wide">
        <DialogHeader>
          <DialogTitle>Créer un nouveau board Kanban</DialogTitle>
          <DialogDescription>
            Choisissez un template pour démarrer rapidement ou créez un board personnalisé
          </DialogDescription>
        </DialogHeader>
        <div className="grid gap-3 sm:grid-cols-3" role="radiogroup" aria-label="Template">
          {CHOICES.map((c) => (
            <button
              key={c.key}
              type="button"
              role="radio"
              aria-checked={choice?.key === c.key}
              onClick={() => setChoice(c)}
              className={cn(
                "grid gap-1 rounded-lg border-2 p-3 text-left",
                choice?.key === c.key ? "border-primary" : "border-border",
              )}
              style={{ borderTopColor: c.accent }}
            >
              <span className="font-semibold">{c.title}</span>
              <span className="text-xs text-muted-foreground">{c.text}</span>
              <span className="text-xs">{BOARD_TEMPLATES[c.key].columns.length} colonnes</span>
            </button>
          ))}
        </div>
        {choice && (
          <FormField
            label="Titre du board (optionnel)"
            htmlFor={`${id}-title`}
            hint="Laissez vide pour utiliser le titre par défaut"
          >
            <Input
              id={`${id}-title`}
              placeholder={`Mon ${choice.title}`}
              value={title}
              onChange={(e) => setTitle(e.target.value)}
            />
          </FormField>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={close}>
            Annuler
          </Button>
          <Button disabled={!choice || creating} onClick={() => void create()}>
            Créer le board
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
