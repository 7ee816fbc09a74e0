// The calendar's header row: sidebar toggle, "Today", previous and next, the period title, the view
// switch, and the buttons for unscheduled tasks (small screens), a new time block, filters, export.
import { format } from "date-fns";
import {
  ChevronLeft,
  ChevronRight,
  Download,
  Filter,
  ListTodo,
  PanelLeft,
  Plus,
} from "lucide-react";
import { Button } from "../../../ui/Button";
import { Select } from "../../../ui/Select";
import { cn } from "../../../ui/cn";
import { useCalendarViewStore, type CalendarViewName } from "./viewState";

const VIEWS: [CalendarViewName, string][] = [
  ["day", "Day"],
  ["week", "Week"],
  ["month", "Month"],
  ["agenda", "Agenda"],
  ["timeline", "Timeline"],
];

export interface CalendarHeaderProps {
  onToggleSidebar(): void;
  onOpenTasks(): void;
  onNewBlock(): void;
  onOpenFilters(): void;
  onExport(): void;
}

export function CalendarHeader(props: CalendarHeaderProps) {
  const { view, selectedDate, setView, goToToday, goToNext, goToPrevious } = useCalendarViewStore();
  return (
    <div className="flex flex-wrap items-center gap-2">
      <Button
        variant="ghost"
        size="icon"
        className="hidden lg:inline-flex"
        aria-label="Afficher ou masquer le panneau"
        onClick={props.onToggleSidebar}
      >
        <PanelLeft />
      </Button>
      <Button variant="outline" onClick={goToToday}>
        Today
      </Button>
      <Button variant="ghost" size="icon" aria-label="Previous" onClick={goToPrevious}>
        <ChevronLeft />
      </Button>
      <Button variant="ghost" size="icon" aria-label="Next" onClick={goToNext}>
        <ChevronRight />
      </Button>
      <h2 className="min-w-0 text-lg font-semibold" data-testid="calendar-title">
        {format(selectedDate, view === "day" ? "MMMM d, yyyy" : "MMMM yyyy")}
      </h2>
      <div className="ml-auto flex flex-wrap items-center gap-2">
        <div role="group" aria-label="Vue" className="hidden rounded-md border md:flex">
          {VIEWS.map(([value, label]) => (
            <button
              key={value}
              type="button"
              aria-pressed={view === value}
              onClick={() => setView(value)}
              className={cn(
                "px-3 py-1.5 text-sm",
                view === value && "bg-primary text-primary-foreground",
              )}
            >
              {label}
            </button>
          ))}
        </div>
        <Select
          aria-label="Vue du calendrier"
          className="md:hidden"
          options={VIEWS}
          value={view}
          onChange={(e) => setView(e.target.value as CalendarViewName)}
        />
        <Button variant="outline" className="lg:hidden" onClick={props.onOpenTasks}>
          <ListTodo /> Tasks
        </Button>
        <Button onClick={props.onNewBlock}>
          <Plus /> Time Block
        </Button>
        <Button variant="outline" onClick={props.onOpenFilters}>
          <Filter /> Filters
        </Button>
        <Button variant="outline" className="hidden md:inline-flex" onClick={props.onExport}>
          <Download /> Export
        </Button>
      </div>
    </div>
  );
}
