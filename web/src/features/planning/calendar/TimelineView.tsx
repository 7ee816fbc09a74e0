// The per-project timeline: one row per open task, grouped by its first folder ("Sans projet"
// for none), its bar over the days of the chosen zoom; a bar or a name opens the task's details.
import { useEffect, useMemo, useState } from "react";
import { eachDayOfInterval, format, isToday } from "date-fns";
import { fr } from "date-fns/locale";
import { ChevronDown, ChevronRight, Folder } from "lucide-react";
import { useFolderStore, type Task } from "../../../store";
import { Button } from "../../../ui/Button";
import { cn } from "../../../ui/cn";
import { groupTasks, taskBar, timelineRange, ZOOMS, type Zoom } from "./timeline";
import { useCalendarViewStore } from "./viewState";

const ROW = 44;

export function TimelineView({
  tasks,
  onOpenTask,
}: {
  tasks: Task[];
  onOpenTask(id: string): void;
}) {
  const { selectedDate, setSelectedDate } = useCalendarViewStore();
  const folders = useFolderStore((s) => s.folders);
  const taskFolders = useFolderStore((s) => s.taskFolders);
  const [zoom, setZoom] = useState<Zoom>("Mois");
  const [folded, setFolded] = useState<Set<string>>(new Set([""]));
  const live = useMemo(() => folders.filter((f) => !f.deleted_at), [folders]);

  useEffect(() => {
    if (folders.length === 0) void useFolderStore.getState().fetchFolders();
  }, [folders.length]);

  const range = timelineRange(zoom, selectedDate);
  const dayWidth = ZOOMS[zoom].width;
  const days = eachDayOfInterval(range);
  const groups = groupTasks(tasks, (id) => taskFolders[id] ?? [], new Set(live.map((f) => f.id)));
  const sections = [
    { id: "", name: "Sans projet", color: undefined as string | undefined },
    ...live.map((f) => ({ id: f.id, name: f.name, color: f.color ?? undefined })),
  ];
  const toggle = (id: string) =>
    setFolded((set) => {
      const next = new Set(set);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  return (
    <div className="grid gap-3" data-testid="timeline">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="text-lg font-semibold capitalize">
          {format(range.start, "MMMM yyyy", { locale: fr })}
        </h2>
        <Button variant="outline" size="sm" onClick={() => setSelectedDate(new Date())}>
          Aujourd'hui
        </Button>
        <div role="group" aria-label="Zoom" className="ml-auto flex rounded-md border">
          {(Object.keys(ZOOMS) as Zoom[]).map((z) => (
            <button
              key={z}
              type="button"
              aria-pressed={zoom === z}
              onClick={() => setZoom(z)}
              className={cn(
                "px-3 py-1 text-sm",
                zoom === z && "bg-primary text-primary-foreground",
              )}
            >
              {z}
            </button>
          ))}
        </div>
      </div>
      <div className="flex overflow-hidden rounded-md border">
        <div className="w-56 shrink-0 border-r">
          <div className="flex h-10 items-center border-b px-2 text-sm font-semibold">Projets</div>
          {sections.map((s) => {
            const rows = groups.get(s.id) ?? [];
            const open = !folded.has(s.id);
            return (
              <div key={s.id || "none"}>
                <button
                  type="button"
                  className="flex h-9 w-full items-center gap-1 px-2 text-left text-sm font-medium"
                  aria-expanded={open}
                  onClick={() => toggle(s.id)}
                >
                  {open ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}
                  <Folder className="size-4" fill={s.color ?? "none"} aria-hidden />
                  <span className="min-w-0 flex-1 truncate" title={s.name}>
                    {s.name}
                  </span>
                  <span className="text-xs text-muted-foreground">{rows.length}</span>
                </button>
                {open &&
                  (rows.length === 0 ? (
                    <p className="px-7 py-2 text-xs text-muted-foreground">Aucune tâche</p>
                  ) : (
                    rows.map((t) => (
                      <button
                        key={t.id}
                        type="button"
                        style={{ height: ROW }}
                        className="block w-full truncate px-7 text-left text-sm hover:underline"
                        title={t.title}
                        onClick={() => onOpenTask(t.id)}
                      >
                        {t.title}
                      </button>
                    ))
                  ))}
              </div>
            );
          })}
        </div>
        <div className="min-w-0 flex-1 overflow-x-auto">
          <div style={{ width: days.length * dayWidth }}>
            <div className="flex h-10 border-b">
              {days.map((day) => (
                <div
                  key={day.toISOString()}
                  style={{ width: dayWidth }}
                  className={cn(
                    "shrink-0 border-r text-center text-xs leading-5",
                    isToday(day) && "bg-primary/10",
                  )}
                >
                  <div>{format(day, "EEE", { locale: fr }).toUpperCase()}</div>
                  <div>{format(day, "d")}</div>
                </div>
              ))}
            </div>
            {sections.map((s) => {
              const rows = groups.get(s.id) ?? [];
              const open = !folded.has(s.id);
              return (
                <div key={s.id || "none"}>
                  <div className="h-9 border-b" />
                  {open &&
                    (rows.length === 0 ? (
                      <div className="h-8" />
                    ) : (
                      rows.map((t) => {
                        const bar = taskBar(t, range, dayWidth);
                        return (
                          <div key={t.id} className="relative border-b" style={{ height: ROW }}>
                            {bar && (
                              <button
                                type="button"
                                data-testid="timeline-bar"
                                title={t.title}
                                onClick={() => onOpenTask(t.id)}
                                className={cn(
                                  "absolute top-2 h-7 truncate rounded px-2 text-left text-xs text-white",
                                  !s.color && "bg-primary",
                                )}
                                style={{ left: bar.left, width: bar.width, background: s.color }}
                              >
                                {t.title}
                              </button>
                            )}
                          </div>
                        );
                      })
                    ))}
                </div>
              );
            })}
          </div>
        </div>
      </div>
    </div>
  );
}
