// The task details dialog (`TaskDetailDialog`): everything about one task in French, with delete,
// close, and a switch to the task form for editing. Opened from the cards, the `id` query
// parameter of /tasks and other screens.
import { useState, type ReactNode } from "react";
import { format } from "date-fns";
import { fr } from "date-fns/locale";
import { toast } from "sonner";
import { useTaskStore } from "../../store";
import { getRecurrenceDescription, rRuleToPattern } from "../../store/entities/recurrence";
import { Button } from "../../ui/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";
import { Badge } from "../../ui/Badge";
import { DeleteTaskDialog } from "./DeleteTaskDialog";
import { TaskForm } from "./TaskForm";
import { PRIORITY_LABEL, PRIORITY_TONE, STATUS_LABEL, STATUS_TONE } from "./labels";

export interface TaskDetailDialogProps {
  taskId: string | null;
  onOpenChange(open: boolean): void;
}

const longDate = (date: Date) => format(date, "EEEE d MMMM yyyy", { locale: fr });
const longDateTime = (date: Date) => `${longDate(date)} à ${format(date, "HH:mm")}`;

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="grid gap-1">
      <h3 className="text-sm font-semibold">{title}</h3>
      <div className="text-sm">{children}</div>
    </section>
  );
}

export function TaskDetailDialog({ taskId, onOpenChange }: TaskDetailDialogProps) {
  const task = useTaskStore((s) => s.tasks.find((t) => t.id === taskId));
  const [editing, setEditing] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const open = Boolean(taskId && task);
  const close = (next: boolean) => {
    if (!next) setEditing(false);
    onOpenChange(next);
  };
  const recurrence =
    task?.recurrence_rule && rRuleToPattern(task.recurrence_rule)
      ? getRecurrenceDescription(task.recurrence_rule, "fr")
      : null;

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent size="wide">
        {task && editing ? (
          <>
            <DialogHeader>
              <DialogTitle>Modifier la tâche</DialogTitle>
              <DialogDescription>Mettez à jour les informations de votre tâche.</DialogDescription>
            </DialogHeader>
            <TaskForm
              task={task}
              onCancel={() => setEditing(false)}
              onDone={() => {
                setEditing(false);
                toast.success("Tâche mise à jour");
              }}
            />
          </>
        ) : task ? (
          <>
            <DialogHeader>
              <DialogTitle className="break-words pr-6 leading-snug">{task.title}</DialogTitle>
              <DialogDescription asChild>
                <div className="flex flex-wrap gap-2">
                  <Badge tone={STATUS_TONE[task.status]}>{STATUS_LABEL[task.status]}</Badge>
                  <Badge tone={PRIORITY_TONE[task.priority]}>
                    Priorité {PRIORITY_LABEL[task.priority]}
                  </Badge>
                  {task.ai_generated && <Badge tone="purple">✨ Générée par IA</Badge>}
                </div>
              </DialogDescription>
            </DialogHeader>
            <div className="grid gap-4">
              {task.description && (
                <Section title="Description">
                  <p className="whitespace-pre-wrap">{task.description}</p>
                </Section>
              )}
              {(task.due_date || (task.start_time && task.end_time) || task.all_day) && (
                <Section title="Planification">
                  {task.due_date && <p>Date d'échéance: {longDate(task.due_date)}</p>}
                  {task.start_time && task.end_time && (
                    <>
                      <p>Début: {longDateTime(task.start_time)}</p>
                      <p>Fin: {longDateTime(task.end_time)}</p>
                    </>
                  )}
                  {task.all_day && <Badge>Toute la journée</Badge>}
                </Section>
              )}
              {recurrence && (
                <Section title="Récurrence">
                  <p data-testid="detail-recurrence">{recurrence}</p>
                </Section>
              )}
              {task.tags && task.tags.length > 0 && (
                <Section title="Tags">
                  <div className="flex flex-wrap gap-1">
                    {task.tags.map((tag) => (
                      <Badge key={tag}>{tag}</Badge>
                    ))}
                  </div>
                </Section>
              )}
              {task.github_url && (
                <Section title="Lien GitHub/GitLab">
                  <a
                    className="break-all text-primary underline"
                    href={task.github_url}
                    target="_blank"
                    rel="noreferrer"
                  >
                    {task.github_url}
                  </a>
                </Section>
              )}
              <div className="grid gap-0.5 text-xs text-muted-foreground">
                <span>Créée le {longDateTime(task.created_at)}</span>
                <span>Modifiée le {longDateTime(task.updated_at)}</span>
                {task.status === "done" && task.completed_at && (
                  <span>Terminée le {longDateTime(task.completed_at)}</span>
                )}
              </div>
            </div>
            <DialogFooter>
              <Button variant="destructive" onClick={() => setConfirming(true)}>
                Supprimer
              </Button>
              <Button variant="outline" onClick={() => close(false)}>
                Fermer
              </Button>
              <Button onClick={() => setEditing(true)}>Modifier</Button>
            </DialogFooter>
          </>
        ) : null}
      </DialogContent>
      {task && (
        <DeleteTaskDialog
          taskId={task.id}
          open={confirming}
          onOpenChange={setConfirming}
          onDeleted={() => {
            toast.success("Tâche supprimée");
            close(false);
          }}
          onError={() => toast.error("Échec de la suppression")}
        />
      )}
    </Dialog>
  );
}
