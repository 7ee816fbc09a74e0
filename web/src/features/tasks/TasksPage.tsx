// The tasks screen (/tasks): folder column, filters, the paged list of task cards, and the create,
// edit, delete and details dialogs. `?id=` opens that task's details. Filter state lives here
// only, so leaving the screen resets it.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useSearchParams } from "react-router";
import { FolderTree as FolderIcon, Plus } from "lucide-react";
import { useFolderStore, useTaskStore } from "../../store";
import { Button } from "../../ui/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";
import { EmptyState } from "../../ui/EmptyState";
import { PageLayout } from "../../ui/PageLayout";
import { FolderTree } from "../organisation/FolderTree";
import { DeleteTaskDialog } from "./DeleteTaskDialog";
import { TaskDetailDialog } from "./TaskDetailDialog";
import { TaskFiltersBar } from "./TaskFiltersBar";
import { TaskForm } from "./TaskForm";
import { TaskList } from "./TaskList";
import { PrioritizeButton } from "./ai/PrioritizeButton";
import { DEFAULT_FILTERS, filterTasks, hasActiveFilter, type TaskFilters } from "./taskFilters";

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
  const folderTree = (titleAs?: typeof DialogTitle) => (
    <FolderTree
      kind="task"
      titleAs={titleAs}
      selectedId={folderId}
      onSelect={(id) => {
        setFolderId(id);
        setFoldersOpen(false);
      }}
    />
  );

  return (
    <PageLayout
      title="Mes Tâches"
      subtitle="Organisez et suivez vos tâches efficacement"
      aside={folderTree()}
      leading={
        <Button
          variant="outline"
          size="icon"
          className="lg:hidden"
          aria-label="Dossiers"
          onClick={() => setFoldersOpen(true)}
        >
          <FolderIcon />
        </Button>
      }
      actions={
        <>
          <PrioritizeButton />
          <Button onClick={() => setCreating(true)}>
            <Plus /> Nouvelle tâche
          </Button>
        </>
      }
    >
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

      <Dialog open={creating} onOpenChange={setCreating}>
        <DialogContent size="wide">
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
        <DialogContent size="wide">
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
        <DialogContent placement="left" aria-describedby={undefined}>
          {folderTree(DialogTitle)}
        </DialogContent>
      </Dialog>
    </PageLayout>
  );
}

function EmptyList({ filtered }: { filtered: boolean }) {
  return filtered ? (
    <EmptyState
      title="Aucune tâche trouvée"
      description="Essayez de modifier vos filtres ou votre recherche."
    />
  ) : (
    <EmptyState
      title="Aucune tâche"
      description="Commencez par créer votre première tâche pour organiser votre travail."
    />
  );
}
