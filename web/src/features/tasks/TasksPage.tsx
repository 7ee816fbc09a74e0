// The tasks screen (/tasks): folder column, filters, the paged list of task cards, and the create,
// edit, delete and details dialogs. `?id=` opens that task's details. Filter state lives here
// only, so leaving the screen resets it.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useSearchParams } from "react-router";
import { FolderTree as FolderIcon, Plus, Sparkles } from "lucide-react";
import { useFolderStore, useTaskStore } from "../../store";
import { Button } from "../../ui/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";
import { FolderTree } from "../organisation/FolderTree";
import { DeleteTaskDialog } from "./DeleteTaskDialog";
import { TaskDetailDialog } from "./TaskDetailDialog";
import { TaskFiltersBar } from "./TaskFiltersBar";
import { TaskForm } from "./TaskForm";
import { TaskList } from "./TaskList";
import { DEFAULT_FILTERS, filterTasks, hasActiveFilter, type TaskFilters } from "./taskFilters";
import { NOT_YET } from "./labels";

export default function TasksPage() {
  const tasks = useTaskStore((s) => s.tasks);
  const loading = useTaskStore((s) => s.loading);
  const taskFolders = useFolderStore((s) => s.taskFolders);
  const [filters, setFilters] = useState<TaskFilters>(DEFAULT_FILTERS);
  const [folderId, setFolderId] = useState<string | undefined>();
  const [creating, setCreating] = useState(false);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const [foldersOpen, setFoldersOpen] = useState(false);
  const [params, setParams] = useSearchParams();
  const detailId = params.get("id");

  useEffect(() => {
    void useTaskStore.getState().fetchTasks();
  }, []);

  const inFolder = useMemo(() => {
    if (!folderId) return undefined;
    const ids = new Set<string>();
    for (const [taskId, folders] of Object.entries(taskFolders)) {
      if (folders.includes(folderId)) ids.add(taskId);
    }
    return ids;
  }, [folderId, taskFolders]);

  // The list is paged (a few dozen cards), so filtering thousands of tasks and drawing the first
  // page fits in the frame of the keystroke: no deferral, the list follows the field at once.
  const visible = useMemo(
    () => filterTasks(tasks, { ...filters, inFolder }),
    [tasks, filters, inFolder],
  );
  const resetKey = JSON.stringify([filters, folderId]);

  const openDetails = useCallback(
    (id: string) => setParams((p) => (p.set("id", id), p), { replace: true }),
    [setParams],
  );
  const closeDetails = (open: boolean) => {
    if (!open) setParams((p) => (p.delete("id"), p), { replace: true });
  };
  const editingTask = tasks.find((t) => t.id === editingId);
  const folderTree = (
    <FolderTree
      kind="task"
      selectedId={folderId}
      onSelect={(id) => {
        setFolderId(id);
        setFoldersOpen(false);
      }}
    />
  );

  return (
    <div className="flex gap-6">
      <aside className="hidden w-64 shrink-0 lg:block">{folderTree}</aside>
      <div className="grid min-w-0 flex-1 content-start gap-6">
        <header className="flex flex-wrap items-start justify-between gap-4">
          <div className="flex items-start gap-2">
            <Button
              variant="outline"
              size="icon"
              className="lg:hidden"
              aria-label="Dossiers"
              onClick={() => setFoldersOpen(true)}
            >
              <FolderIcon />
            </Button>
            <div>
              <h1 className="text-3xl font-bold">Mes Tâches</h1>
              <p className="text-muted-foreground">Organisez et suivez vos tâches efficacement</p>
            </div>
          </div>
          <div className="flex gap-2">
            <Button variant="outline" disabled title={NOT_YET}>
              <Sparkles /> AI Prioritize
            </Button>
            <Button onClick={() => setCreating(true)}>
              <Plus /> Nouvelle tâche
            </Button>
          </div>
        </header>
        <TaskFiltersBar filters={filters} onChange={(c) => setFilters((f) => ({ ...f, ...c }))} />
        {loading && tasks.length === 0 ? (
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3" aria-busy>
            {Array.from({ length: 6 }, (_, i) => (
              <div key={i} className="h-40 animate-pulse rounded-lg bg-muted" />
            ))}
          </div>
        ) : visible.length === 0 ? (
          <EmptyList filtered={hasActiveFilter(filters)} />
        ) : (
          <TaskList
            tasks={visible}
            resetKey={resetKey}
            onOpen={openDetails}
            onEdit={setEditingId}
            onDelete={setDeletingId}
          />
        )}
      </div>

      <Dialog open={creating} onOpenChange={setCreating}>
        <DialogContent className="max-w-2xl">
          <DialogHeader>
            <DialogTitle>Créer une nouvelle tâche</DialogTitle>
            <DialogDescription>
              Ajoutez une nouvelle tâche à votre liste de choses à faire.
            </DialogDescription>
          </DialogHeader>
          <TaskForm
            folderId={folderId}
            onDone={() => setCreating(false)}
            onCancel={() => setCreating(false)}
          />
        </DialogContent>
      </Dialog>
      <Dialog open={Boolean(editingTask)} onOpenChange={(open) => !open && setEditingId(null)}>
        <DialogContent className="max-w-2xl">
          <DialogHeader>
            <DialogTitle>Modifier la tâche</DialogTitle>
            <DialogDescription>Mettez à jour les informations de votre tâche.</DialogDescription>
          </DialogHeader>
          {editingTask && (
            <TaskForm
              task={editingTask}
              onDone={() => setEditingId(null)}
              onCancel={() => setEditingId(null)}
            />
          )}
        </DialogContent>
      </Dialog>
      {deletingId && (
        <DeleteTaskDialog
          taskId={deletingId}
          open
          onOpenChange={(open) => !open && setDeletingId(null)}
        />
      )}
      <TaskDetailDialog taskId={detailId} onOpenChange={closeDetails} />
      <Dialog open={foldersOpen} onOpenChange={setFoldersOpen}>
        <DialogContent className="left-0 top-0 h-full max-w-xs translate-x-0 translate-y-0 rounded-none">
          <DialogHeader>
            <DialogTitle>Dossiers</DialogTitle>
          </DialogHeader>
          {folderTree}
        </DialogContent>
      </Dialog>
    </div>
  );
}

function EmptyList({ filtered }: { filtered: boolean }) {
  return (
    <div className="rounded-lg border border-dashed p-10 text-center">
      <p className="text-lg font-semibold">{filtered ? "Aucune tâche trouvée" : "Aucune tâche"}</p>
      <p className="text-muted-foreground">
        {filtered
          ? "Essayez de modifier vos filtres ou votre recherche."
          : "Commencez par créer votre première tâche pour organiser votre travail."}
      </p>
    </div>
  );
}
