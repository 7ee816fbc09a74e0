// The time blocks planned for one task, listed under its card ("Blocs de temps planifiés"), and
// the task card's "Bloquer du temps" dialog: a new block for the task, from now for one hour.
import { useEffect, useMemo } from "react";
import { addHours, format } from "date-fns";
import { fr } from "date-fns/locale";
import { toast } from "sonner";
import { DEFAULT_TIME_BLOCK_COLOR, onAccountChange, useTimeBlockStore } from "../../../store";
import { TimeBlockForm } from "./TimeBlockForm";

// The cards share one read of the local blocks per signed-in account.
let loaded = false;
onAccountChange(() => {
  loaded = false;
});

export function TaskTimeBlocks({ taskId }: { taskId: string }) {
  const all = useTimeBlockStore((s) => s.timeblocks);
  useEffect(() => {
    if (loaded) return;
    loaded = true;
    void useTimeBlockStore.getState().fetchTimeBlocks();
  }, []);
  const blocks = useMemo(
    () => all.filter((b) => b.task_id === taskId && !b.deleted_at),
    [all, taskId],
  );
  if (blocks.length === 0) return null;
  return (
    <section aria-label="Blocs de temps planifiés" className="grid gap-1 text-xs">
      <h4 className="font-semibold">Blocs de temps planifiés</h4>
      {blocks.map((b) => (
        <p key={b.id} className="flex items-center gap-1.5" data-testid="task-time-block">
          <span
            aria-hidden
            className="inline-block size-2 rounded-full"
            style={{ background: b.color || DEFAULT_TIME_BLOCK_COLOR }}
          />
          {format(b.start_time, "dd MMM, HH:mm", { locale: fr })} - {format(b.end_time, "HH:mm")}
        </p>
      ))}
    </section>
  );
}

export function BlockTimeDialog({
  taskId,
  open,
  onClose,
}: {
  taskId: string;
  open: boolean;
  onClose(): void;
}) {
  const start = useMemo(() => new Date(), [open]); // eslint-disable-line react-hooks/exhaustive-deps
  return (
    <TimeBlockForm
      open={open}
      onClose={onClose}
      defaultStart={start}
      defaultEnd={addHours(start, 1)}
      defaultTaskId={taskId}
      onSuccess={() => toast.success("Temps bloqué pour cette tâche")}
    />
  );
}
