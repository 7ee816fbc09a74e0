// A month grid for picking one day (French week from Monday), with days outside an allowed
// range disabled. Used by the date pickers.
import { useState } from "react";
import {
  addDays,
  addMonths,
  format,
  isSameDay,
  isSameMonth,
  startOfMonth,
  startOfWeek,
} from "date-fns";
import { fr } from "date-fns/locale";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { cn } from "./cn";

export interface MonthCalendarProps {
  selected?: Date;
  onSelect(day: Date): void;
  /** True for days that cannot be chosen. */
  disabled?(day: Date): boolean;
}

const WEEKDAYS = ["lu", "ma", "me", "je", "ve", "sa", "di"];

export function MonthCalendar({ selected, onSelect, disabled }: MonthCalendarProps) {
  const [month, setMonth] = useState(() => startOfMonth(selected ?? new Date()));
  const first = startOfWeek(month, { weekStartsOn: 1 });
  const days = Array.from({ length: 42 }, (_, i) => addDays(first, i));
  return (
    <div className="w-64 select-none p-2 text-sm">
      <div className="mb-2 flex items-center justify-between">
        <button
          type="button"
          aria-label="Mois précédent"
          className="rounded p-1 hover:bg-accent"
          onClick={() => setMonth(addMonths(month, -1))}
        >
          <ChevronLeft className="size-4" />
        </button>
        <span className="font-medium capitalize">{format(month, "LLLL yyyy", { locale: fr })}</span>
        <button
          type="button"
          aria-label="Mois suivant"
          className="rounded p-1 hover:bg-accent"
          onClick={() => setMonth(addMonths(month, 1))}
        >
          <ChevronRight className="size-4" />
        </button>
      </div>
      <div role="grid" className="grid grid-cols-7 gap-1 text-center">
        {WEEKDAYS.map((d) => (
          <span key={d} className="text-xs text-muted-foreground">
            {d}
          </span>
        ))}
        {days.map((day) => {
          const off = disabled?.(day) ?? false;
          return (
            <button
              key={day.toISOString()}
              type="button"
              role="gridcell"
              disabled={off}
              aria-selected={selected ? isSameDay(day, selected) : false}
              aria-label={format(day, "d MMMM yyyy", { locale: fr })}
              onClick={() => onSelect(day)}
              className={cn(
                "h-8 rounded hover:bg-accent disabled:pointer-events-none disabled:opacity-30",
                !isSameMonth(day, month) && "text-muted-foreground",
                selected && isSameDay(day, selected) && "bg-primary text-primary-foreground",
              )}
            >
              {format(day, "d")}
            </button>
          );
        })}
      </div>
    </div>
  );
}
