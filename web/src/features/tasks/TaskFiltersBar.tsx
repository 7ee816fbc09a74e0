// The filter controls above the task list: search, status tabs, priority, sort and the due-date
// range with its shortcuts. Holds no state of its own; the screen owns the filters.
import { endOfDay, endOfMonth, endOfWeek, startOfDay, startOfMonth, startOfWeek } from "date-fns";
import { Search } from "lucide-react";
import { Button } from "../../ui/Button";
import { Input } from "../../ui/Input";
import { DateTimePicker } from "../../ui/DateTimePicker";
import { cn } from "../../ui/cn";
import { Select } from "../../ui/Select";
import type { PriorityFilter, SortKey, StatusFilter, TaskFilters } from "./taskFilters";

const STATUS_TABS: [StatusFilter, string][] = [
  ["not-done", "Non terminé"],
  ["all", "Tous"],
  ["in-progress", "En cours"],
  ["todo", "À faire"],
  ["done", "Terminé"],
];

export interface TaskFiltersBarProps {
  filters: TaskFilters;
  onChange(changes: Partial<TaskFilters>): void;
}

const PRIORITY_CHOICES = [
  ["all", "Toutes priorités"],
  ["high", "Haute"],
  ["medium", "Moyenne"],
  ["low", "Basse"],
] as const;

const SORT_CHOICES = [
  ["date", "Date (récent)"],
  ["priority", "Priorité"],
  ["status", "Statut"],
] as const;

export function TaskFiltersBar({ filters, onChange }: TaskFiltersBarProps) {
  const range = (from: Date, to: Date) => onChange({ from, to });
  return (
    <div className="grid min-w-0 gap-3">
      <div className="relative">
        <Search className="absolute left-2.5 top-2.5 size-4 text-muted-foreground" aria-hidden />
        <Input
          className="pl-8"
          placeholder="Rechercher une tâche..."
          aria-label="Rechercher une tâche"
          value={filters.search}
          onChange={(e) => onChange({ search: e.target.value })}
        />
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <div
          role="tablist"
          aria-label="Statut"
          className="inline-flex max-w-full flex-wrap rounded-md bg-muted p-1"
        >
          {STATUS_TABS.map(([value, label]) => (
            <button
              key={value}
              type="button"
              role="tab"
              aria-selected={filters.status === value}
              onClick={() => onChange({ status: value })}
              className={cn(
                "rounded px-3 py-1 text-sm",
                filters.status === value && "bg-background font-medium shadow",
              )}
            >
              {label}
            </button>
          ))}
        </div>
        <Select
          aria-label="Priorité"
          value={filters.priority}
          options={PRIORITY_CHOICES}
          onChange={(e) => onChange({ priority: e.target.value as PriorityFilter })}
        />
        <Select
          aria-label="Trier par"
          value={filters.sort}
          options={SORT_CHOICES}
          onChange={(e) => onChange({ sort: e.target.value as SortKey })}
        />
      </div>
      <div className="flex flex-wrap items-center gap-2" aria-label="Période">
        <span className="text-sm">Du</span>
        <div className="w-56 min-w-0 max-w-full">
          <DateTimePicker
            aria-label="Du"
            value={filters.from}
            maxDate={filters.to}
            onChange={(from) => onChange({ from })}
          />
        </div>
        <span className="text-sm">Au</span>
        <div className="w-56 min-w-0 max-w-full">
          <DateTimePicker
            aria-label="Au"
            value={filters.to}
            minDate={filters.from}
            onChange={(to) => onChange({ to })}
          />
        </div>
        <Button
          variant="outline"
          size="sm"
          onClick={() => range(startOfDay(new Date()), endOfDay(new Date()))}
        >
          Aujourd'hui
        </Button>
        <Button
          variant="outline"
          size="sm"
          onClick={() =>
            range(
              startOfWeek(new Date(), { weekStartsOn: 1 }),
              endOfWeek(new Date(), { weekStartsOn: 1 }),
            )
          }
        >
          Cette semaine
        </Button>
        <Button
          variant="outline"
          size="sm"
          onClick={() => range(startOfMonth(new Date()), endOfMonth(new Date()))}
        >
          Ce mois
        </Button>
        {(filters.from || filters.to) && (
          <Button
            variant="ghost"
            size="sm"
            onClick={() => onChange({ from: undefined, to: undefined })}
          >
            Effacer
          </Button>
        )}
      </div>
    </div>
  );
}
