// The calendar screen (/calendar): tasks and time blocks in month, week, day and agenda grids or
// the per-project timeline; time blocks are created by selecting a range, events are moved and
// resized, unscheduled tasks are dragged in, and everything can be exported as iCalendar.
import { useEffect, useMemo, useState } from "react";
import { useTaskStore, useTimeBlockStore, type TimeBlock } from "../../store";
import { MonthCalendar } from "../../ui/MonthCalendar";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../../ui/Dialog";
import { TaskDetailDialog } from "../tasks/TaskDetailDialog";
import { CalendarHeader } from "./calendar/CalendarHeader";
import { CalendarView } from "./calendar/CalendarView";
import { FilterSheet } from "./calendar/FilterSheet";
import { TimeBlockForm } from "./calendar/TimeBlockForm";
import { TimelineView } from "./calendar/TimelineView";
import { UnscheduledTasks } from "./calendar/UnscheduledTasks";
import { CalendarFeed } from "./calendar/CalendarFeed";
import { combineCalendarEvents, type CalendarEvent } from "./calendar/events";
import { exportCalendar } from "./calendar/exportCalendar";
import { unscheduledTasks } from "./calendar/gestures";
import { useCalendarGestures } from "./calendar/useCalendarGestures";
import { useSwipe } from "./calendar/useSwipe";
import { gridRange, useCalendarViewStore } from "./calendar/viewState";

interface BlockDialog {
  slot?: { start: Date; end: Date };
  block?: TimeBlock;
}

export default function CalendarPage() {
  const tasks = useTaskStore((s) => s.tasks);
  const blocks = useTimeBlockStore((s) => s.timeblocks);
  const { view, selectedDate, filters, setSelectedDate, goToNext, goToPrevious } =
    useCalendarViewStore();
  const [blockDialog, setBlockDialog] = useState<BlockDialog | null>(null);
  const [detailTask, setDetailTask] = useState<string | null>(null);
  const [sidebar, setSidebar] = useState(true);
  const [tasksSheet, setTasksSheet] = useState(false);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const gestures = useCalendarGestures();
  const swipe = useSwipe(goToNext, goToPrevious);

  useEffect(() => {
    void useTaskStore.getState().fetchTasks();
    void useTimeBlockStore.getState().fetchTimeBlocks();
  }, []);

  const events = useMemo(
    () => combineCalendarEvents(tasks, blocks, filters, gridRange(view, selectedDate)),
    [tasks, blocks, filters, view, selectedDate],
  );
  const unscheduled = useMemo(() => unscheduledTasks(tasks), [tasks]);

  function selectEvent(event: CalendarEvent) {
    const { resource } = event;
    if (resource.type === "task") return setDetailTask(resource.taskId ?? event.id);
    const block = blocks.find((b) => b.id === resource.timeBlockId);
    if (block) setBlockDialog({ block });
  }

  const taskList = (onDrag?: () => void) => (
    <UnscheduledTasks
      tasks={unscheduled}
      onDragStart={(task) => {
        gestures.startDrag(task);
        onDrag?.();
      }}
    />
  );

  return (
    <div className="flex h-full min-h-0 w-full gap-4 p-4" data-testid="calendar-page">
      {sidebar && (
        <aside
          aria-label="Panneau du calendrier"
          className="hidden w-[248px] shrink-0 grid-cols-[minmax(0,1fr)] gap-4 lg:grid lg:content-start"
        >
          <MonthCalendar selected={selectedDate} onSelect={setSelectedDate} />
          {taskList()}
          <CalendarFeed />
        </aside>
      )}
      <div className="flex min-w-0 flex-1 flex-col gap-3">
        <h1 className="sr-only">Calendrier</h1>
        <CalendarHeader
          onToggleSidebar={() => setSidebar((open) => !open)}
          onOpenTasks={() => setTasksSheet(true)}
          onNewBlock={() => setBlockDialog({})}
          onOpenFilters={() => setFiltersOpen(true)}
          onExport={() => void exportCalendar()}
        />
        <div className="min-h-0 flex-1" {...swipe} style={{ touchAction: "pan-y" }}>
          {view === "timeline" ? (
            <TimelineView tasks={tasks} onOpenTask={setDetailTask} />
          ) : (
            <CalendarView
              view={view}
              date={selectedDate}
              events={events}
              onNavigate={setSelectedDate}
              onSelectSlot={(slot) => setBlockDialog({ slot })}
              onSelectEvent={selectEvent}
              onEventDrop={gestures.onEventDrop}
              onEventResize={gestures.onEventResize}
              onDropFromOutside={gestures.onDropFromOutside}
              dragFromOutsideItem={gestures.dragFromOutsideItem}
            />
          )}
        </div>
      </div>
      <Dialog open={tasksSheet} onOpenChange={setTasksSheet}>
        <DialogContent placement="left">
          <DialogHeader>
            <DialogTitle>Unscheduled Tasks</DialogTitle>
          </DialogHeader>
          {taskList(() => setTasksSheet(false))}
        </DialogContent>
      </Dialog>
      <FilterSheet open={filtersOpen} onClose={() => setFiltersOpen(false)} />
      <TimeBlockForm
        open={blockDialog !== null}
        onClose={() => setBlockDialog(null)}
        timeBlock={blockDialog?.block}
        defaultStart={blockDialog?.slot?.start}
        defaultEnd={blockDialog?.slot?.end}
        onSuccess={() => void useTimeBlockStore.getState().fetchTimeBlocks()}
      />
      <TaskDetailDialog taskId={detailTask} onOpenChange={(open) => !open && setDetailTask(null)} />
    </div>
  );
}
