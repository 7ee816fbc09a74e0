// The calendar's view state for the whole run (never saved): the view, the selected date and the
// filters, with the navigation between periods and the range each view shows.
import { create } from "zustand";
import {
  addDays,
  addMonths,
  endOfDay,
  endOfMonth,
  endOfWeek,
  startOfDay,
  startOfMonth,
  startOfWeek,
} from "date-fns";

export type CalendarViewName = "day" | "week" | "month" | "agenda" | "timeline";

export interface CalendarFilters {
  showTasks: boolean;
  showTimeBlocks: boolean;
  showHighPriority: boolean;
  showMediumPriority: boolean;
  showLowPriority: boolean;
}

export const ALL_FILTERS: CalendarFilters = {
  showTasks: true,
  showTimeBlocks: true,
  showHighPriority: true,
  showMediumPriority: true,
  showLowPriority: true,
};

const WEEK = { weekStartsOn: 1 } as const;
export const AGENDA_DAYS = 30;

/** The span a view shows around `date` (weeks start on Monday). */
export function visibleRange(view: CalendarViewName, date: Date): { start: Date; end: Date } {
  switch (view) {
    case "month":
      return { start: startOfMonth(date), end: endOfMonth(date) };
    case "week":
      return { start: startOfWeek(date, WEEK), end: endOfWeek(date, WEEK) };
    case "agenda":
      return { start: startOfDay(date), end: addDays(date, AGENDA_DAYS) };
    default:
      return { start: startOfDay(date), end: endOfDay(date) };
  }
}

/** The days a view's grid draws: a month grid runs from the Monday before its first day to the
 * Sunday after its last, so neighbouring months' days show their events too. */
export function gridRange(view: CalendarViewName, date: Date): { start: Date; end: Date } {
  const range = visibleRange(view, date);
  if (view !== "month") return range;
  return { start: startOfWeek(range.start, WEEK), end: endOfWeek(range.end, WEEK) };
}

/** The date one period away; months clamp to the target month's last day. */
export function stepDate(view: CalendarViewName, date: Date, direction: 1 | -1): Date {
  switch (view) {
    case "month":
    case "agenda":
      return addMonths(date, direction);
    case "week":
      return addDays(date, 7 * direction);
    case "day":
      return addDays(date, direction);
    default:
      return date;
  }
}

interface CalendarViewState {
  view: CalendarViewName;
  selectedDate: Date;
  filters: CalendarFilters;
  setView(view: CalendarViewName): void;
  setSelectedDate(date: Date): void;
  setFilters(changes: Partial<CalendarFilters>): void;
  goToToday(): void;
  goToNext(): void;
  goToPrevious(): void;
}

export const useCalendarViewStore = create<CalendarViewState>()((set, get) => ({
  view: "month",
  selectedDate: new Date(),
  filters: ALL_FILTERS,
  setView: (view) => set({ view }),
  setSelectedDate: (selectedDate) => set({ selectedDate }),
  setFilters: (changes) => set({ filters: { ...get().filters, ...changes } }),
  goToToday: () => set({ selectedDate: new Date() }),
  goToNext: () => set({ selectedDate: stepDate(get().view, get().selectedDate, 1) }),
  goToPrevious: () => set({ selectedDate: stepDate(get().view, get().selectedDate, -1) }),
}));
