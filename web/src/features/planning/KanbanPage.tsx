// The kanban screen (/kanban): one board at a time, its columns and task cards, the board's
// metrics, and the dialogs that create, set up and export boards.
import { useEffect, useRef, useState } from "react";
import * as Tabs from "@radix-ui/react-tabs";
import { Download, LayoutGrid, Plus, Settings } from "lucide-react";
import { toast } from "sonner";
import { useBoardStore, useTaskStore } from "../../store";
import { Button } from "../../ui/Button";
import { EmptyState } from "../../ui/EmptyState";
import { PageLayout } from "../../ui/PageLayout";
import { PageLoading } from "../../ui/PageLoading";
import { Select } from "../../ui/Select";
import { lazyDialog, lazyLoad } from "../../ui/lazy";
import { TabList } from "./kanban/TabList";
import { EXPORT_AREA_ID } from "./kanban/boardPicture";

const KanbanBoard = lazyLoad(() => import("./kanban/KanbanBoard"));
const MetricsTab = lazyLoad(() => import("./kanban/MetricsTab"));
const CreateBoardDialog = lazyDialog(() => import("./kanban/CreateBoardDialog"));
const BoardSettingsDialog = lazyDialog(() => import("./kanban/BoardSettingsDialog"));
const BoardExportDialog = lazyDialog(() => import("./kanban/BoardExportDialog"));

export default function KanbanPage() {
  const boards = useBoardStore((s) => s.boards);
  const currentBoardId = useBoardStore((s) => s.currentBoardId);
  const isLoading = useBoardStore((s) => s.isLoading);
  const [creating, setCreating] = useState(false);
  const [settings, setSettings] = useState(false);
  const [exporting, setExporting] = useState(false);
  const loaded = useRef(false);

  useEffect(() => {
    void useBoardStore
      .getState()
      .fetchBoards()
      .then(() => (loaded.current = true));
    void useTaskStore.getState().fetchTasks();
  }, []);

  useEffect(() => {
    const store = useBoardStore.getState();
    if (currentBoardId && !boards.some((b) => b.id === currentBoardId)) {
      // Deleted on another device while it was open: its tasks are safe on the default board.
      if (!loaded.current) return;
      toast.info("Ce board a été supprimé sur un autre appareil");
      store.setCurrentBoard(null);
      return;
    }
    if (!currentBoardId && boards.length > 0) {
      store.setCurrentBoard((store.getDefaultBoard() ?? boards[0]).id);
    }
  }, [boards, currentBoardId]);

  useEffect(() => {
    // The columns of a board made current elsewhere (creation) are fetched here too.
    if (currentBoardId) void useBoardStore.getState().fetchColumns(currentBoardId);
  }, [currentBoardId]);

  const board = boards.find((b) => b.id === currentBoardId);
  const actions = (
    <div className="flex flex-wrap items-center gap-2">
      {boards.length > 0 && (
        <span className="flex items-center gap-1.5">
          {board && (
            <span className="size-3 rounded-full" style={{ background: board.color }} aria-hidden />
          )}
          <Select
            aria-label="Board"
            placeholder="Sélectionner un board"
            value={currentBoardId ?? ""}
            options={boards.map((b) => [b.id, b.title] as const)}
            onChange={(e) => useBoardStore.getState().setCurrentBoard(e.target.value)}
            className="w-48"
          />
        </span>
      )}
      <Button onClick={() => setCreating(true)}>
        <Plus /> Nouveau board
      </Button>
      {board && (
        <>
          <Button variant="outline" onClick={() => setSettings(true)}>
            <Settings /> Paramètres
          </Button>
          <Button variant="outline" onClick={() => setExporting(true)}>
            <Download /> Export
          </Button>
        </>
      )}
    </div>
  );

  let content;
  if (boards.length === 0) {
    content = isLoading ? (
      <PageLoading shape="default" />
    ) : (
      <div className="grid justify-items-center gap-4 py-12">
        <EmptyState
          icon={<LayoutGrid />}
          title="Aucun board Kanban"
          description="Créez votre premier board pour organiser vos tâches visuellement"
        />
        <Button onClick={() => setCreating(true)}>
          <Plus /> Créer un board
        </Button>
      </div>
    );
  } else if (!board) {
    content = <p className="py-12 text-center text-muted-foreground">Sélectionnez un board</p>;
  } else {
    content = (
      <div className="grid gap-4">
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <span className="size-2.5 rounded-full" style={{ background: board.color }} />
          {board.description || "Aucune description"}
          {board.template_type && (
            <span className="rounded border px-1.5 text-xs">{board.template_type}</span>
          )}
        </p>
        <Tabs.Root defaultValue="board" className="grid gap-4">
          <TabList
            tabs={[
              ["board", "Board"],
              ["metrics", "Métriques"],
            ]}
          />
          <Tabs.Content value="board">
            <div id={EXPORT_AREA_ID} className="min-w-0">
              <KanbanBoard boardId={board.id} />
            </div>
          </Tabs.Content>
          <Tabs.Content value="metrics">
            <MetricsTab boardId={board.id} />
          </Tabs.Content>
        </Tabs.Root>
      </div>
    );
  }

  return (
    <PageLayout
      title="Kanban Board"
      subtitle="Visualisez et gérez votre flux de travail"
      actions={actions}
      className="max-w-none"
    >
      {content}
      {creating && <CreateBoardDialog open onClose={() => setCreating(false)} />}
      {settings && board && (
        <BoardSettingsDialog open onClose={() => setSettings(false)} boardId={board.id} />
      )}
      {exporting && board && (
        <BoardExportDialog open onClose={() => setExporting(false)} boardId={board.id} />
      )}
    </PageLayout>
  );
}
