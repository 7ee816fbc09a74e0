// One task card of the list: title (opens the details), date, menus, description, folder and
// tag badges, the inline status choice and the "Non synchronisé" badge. Entry points of features
// this build does not have yet are shown disabled with a hint.
import { memo, useState } from "react";
import { format } from "date-fns";
import { fr } from "date-fns/locale";
import { MoreVertical, Sparkles } from "lucide-react";
import { toast } from "sonner";
import { useFolderStore, useTaskStore, type Task, type TaskStatus } from "../../store";
import { Badge } from "../../ui/Badge";
import { Button } from "../../ui/Button";
import { cn } from "../../ui/cn";
import { Select } from "../../ui/Select";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../ui/DropdownMenu";
import { FolderSelectorDialog } from "../organisation/FolderSelectorDialog";
import { usePomodoroStore } from "../planning/pomodoro/pomodoroStore";
import { useTaskAi } from "./ai/TaskAiMenuItems";
import { BlockTimeDialog, TaskTimeBlocks } from "../planning/calendar/TaskTimeBlocks";
import { NOT_YET, PRIORITY_LABEL, PRIORITY_TONE, STATUS_OPTIONS } from "./labels";

export interface TaskCardProps {
  task: Task;
  onOpen(id: string): void;
  onEdit(id: string): void;
  onDelete(id: string): void;
}

const EMPTY: string[] = [];

function Later({ label }: { label: string }) {
  return (
    <DropdownMenuItem disabled title={NOT_YET}>
      {label} <span className="ml-auto text-xs">({NOT_YET})</span>
    </DropdownMenuItem>
  );
}

export const TaskCard = memo(function TaskCard({ task, onOpen, onEdit, onDelete }: TaskCardProps) {
  const folderIds = useFolderStore((s) => s.taskFolders[task.id] ?? EMPTY);
  const folders = useFolderStore((s) => s.folders);
  const [organising, setOrganising] = useState(false);
  const ai = useTaskAi(task);
  const [blocking, setBlocking] = useState(false);
  const done = task.status === "done";
  const folderNames = folderIds
    .map((id) => folders.find((f) => f.id === id && !f.deleted_at)?.name)
    .filter((name): name is string => Boolean(name));
  const prompts = task.ai_prompts?.length ?? 0;
  const tags = task.tags ?? [];

  return (
    <article
      data-testid="task-card"
      data-task-id={task.id}
      className={cn(
        "flex min-w-0 flex-col gap-2 rounded-lg border bg-card p-4 shadow-sm",
        done && "border-green-300 bg-green-50/60 opacity-70 dark:bg-green-950/30",
      )}
    >
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <button
            type="button"
            onClick={() => onOpen(task.id)}
            className={cn(
              "max-w-full break-words text-left font-semibold hover:underline",
              done && "line-through",
            )}
          >
            {task.title}
          </button>
          <p className="text-xs text-muted-foreground">
            {format(task.updated_at, "d MMM yyyy", { locale: fr })}
          </p>
        </div>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="icon" aria-label="Menu de la tâche">
              <MoreVertical />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={() => onOpen(task.id)}>Voir les détails</DropdownMenuItem>
            <DropdownMenuItem onSelect={() => onEdit(task.id)}>Modifier</DropdownMenuItem>
            <DropdownMenuItem className="text-destructive" onSelect={() => onDelete(task.id)}>
              Supprimer
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
      {task.description && (
        <p className="line-clamp-3 break-words text-sm text-muted-foreground">{task.description}</p>
      )}
      {task.github_url && (
        <a
          href={task.github_url}
          target="_blank"
          rel="noreferrer"
          className="truncate text-xs text-primary underline"
        >
          {task.github_url}
        </a>
      )}
      {prompts > 0 && (
        <p className="text-xs text-muted-foreground">
          {prompts} saved prompt{prompts > 1 ? "s" : ""}
        </p>
      )}
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="outline" size="sm" className="self-start">
            <Sparkles /> Actions
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start">
          <DropdownMenuLabel>IA & Productivité</DropdownMenuLabel>
          {ai.items}
          <DropdownMenuSeparator />
          <DropdownMenuLabel>Organisation</DropdownMenuLabel>
          <DropdownMenuItem onSelect={() => setOrganising(true)}>Organiser</DropdownMenuItem>
          <Later label="Gérer rappels" />
          <DropdownMenuItem onSelect={() => setBlocking(true)}>Bloquer du temps</DropdownMenuItem>
          <DropdownMenuSeparator />
          <DropdownMenuLabel>Collaboration</DropdownMenuLabel>
          <Later label="Partager" />
          <Later label="Afficher commentaires" />
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => usePomodoroStore.getState().startWork(task.id)}>
            Démarrer Pomodoro
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      {folderNames.length > 0 && (
        <div className="flex flex-wrap gap-1" aria-label="Dossiers de la tâche">
          {folderNames.slice(0, 3).map((name) => (
            <Badge key={name} tone="outline" className="max-w-40">
              {name}
            </Badge>
          ))}
          {folderNames.length > 3 && <Badge tone="outline">+{folderNames.length - 3}</Badge>}
        </div>
      )}
      <div className="mt-auto flex flex-wrap items-center gap-1.5">
        <Select
          aria-label="Statut de la tâche"
          size="sm"
          value={task.status}
          options={STATUS_OPTIONS}
          onChange={(e) => {
            useTaskStore
              .getState()
              .updateTask(task.id, { status: e.target.value as TaskStatus })
              .catch(() => toast.error("Échec de la mise à jour"));
          }}
        />
        <Badge tone={PRIORITY_TONE[task.priority]}>{PRIORITY_LABEL[task.priority]}</Badge>
        {tags.slice(0, 3).map((tag) => (
          <Badge key={tag} className="max-w-32">
            {tag}
          </Badge>
        ))}
        {tags.length > 3 && <Badge>+{tags.length - 3}</Badge>}
        {!task.synced && <Badge tone="orange">Non synchronisé</Badge>}
      </div>
      <TaskTimeBlocks taskId={task.id} />
      <BlockTimeDialog taskId={task.id} open={blocking} onClose={() => setBlocking(false)} />
      {organising && (
        <FolderSelectorDialog
          open
          onClose={() => setOrganising(false)}
          itemId={task.id}
          itemType="task"
          onComplete={() => toast.success("Dossiers mis à jour")}
        />
      )}
      {ai.dialog}
    </article>
  );
});
