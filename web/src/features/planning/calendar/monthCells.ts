// What the month grid is handed. The grid lays out, sorts and segments every event it is given
// per week row, although a day cell shows only a few lines and a "+N more" link. With thousands
// of events that work dominates, so the grid gets, per day, only the first events that a cell
// could ever show (in the grid's own order) plus every event covering more than one day; the
// rest are counted and listed from `byDay`. Handing a prefix of each day keeps the grid's choice
// of visible events unchanged, and handing two more than a cell can hold keeps its link showing.
import { addDays, differenceInCalendarDays, startOfDay } from "date-fns";
import type { CalendarEvent, Range } from "./events";
import { dayStart, daySpan } from "./localizer";

const LINE = 18;
const MIN_GRID = 560;

/**
 * Lines a month cell could show at most: its week's share of the grid's height once measured,
 * else of the screen's height in a month of four weeks; over the measured height of a line, else
 * 18px (less than any line the grid draws).
 */
export function monthCellCapacity(
  gridHeight: number | undefined,
  weeks: number,
  lineHeight = LINE,
): number {
  const height =
    gridHeight === undefined
      ? Math.max(window.screen?.height ?? 0, window.innerHeight, MIN_GRID) / 4
      : Math.max(gridHeight, MIN_GRID) / weeks;
  return Math.ceil(height / Math.max(lineHeight, LINE)) + 2;
}

export interface MonthLayout {
  /** The events handed to the grid, in their original order. */
  shown: CalendarEvent[];
  /** Every event covering each grid day (keyed by the day's midnight), in the grid's order. */
  byDay: Map<number, CalendarEvent[]>;
}

interface Keyed {
  event: CalendarEvent;
  index: number;
  day: number;
  span: number;
  days: number;
  allDay: boolean;
  start: number;
  end: number;
}

/** The grid's order (react-big-calendar's week sort): events it deems multi-day first, then by
 * start day, longer day span, all-day, start and end; ties keep the original order. */
function gridOrder(a: Keyed, b: Keyed): number {
  return (
    Number(b.span > 1) - Number(a.span > 1) ||
    a.day - b.day ||
    b.span - a.span ||
    Number(b.allDay) - Number(a.allDay) ||
    a.start - b.start ||
    a.end - b.end ||
    a.index - b.index
  );
}

const DAY = 86_400_000;

/** Days between two local midnights; rounding absorbs daylight-saving changes. */
const daysBetween = (from: number, to: number) => Math.round((to - from) / DAY);

/** The days an event's bar covers in the grid: from its start day to the day its end falls in,
 * an end at midnight closing the day before; at least one. */
function coveredDays(end: Date, day: number): number {
  const last = dayStart(end);
  return Math.max(1, daysBetween(day, last) + (last === end.getTime() ? 0 : 1));
}

export function monthLayout(
  events: readonly CalendarEvent[],
  range: Range,
  perDay: number,
): MonthLayout {
  const first = startOfDay(range.start);
  const dayKeys = Array.from({ length: differenceInCalendarDays(range.end, first) + 1 }, (_, i) =>
    addDays(first, i).getTime(),
  );
  const keyed: Keyed[] = events.map((event, index) => {
    const day = dayStart(event.start);
    return {
      event,
      index,
      day,
      span: daySpan(event.start, event.end),
      days: coveredDays(event.end, day),
      allDay: event.allDay,
      start: event.start.getTime(),
      end: event.end.getTime(),
    };
  });
  keyed.sort(gridOrder);

  const byDay = new Map<number, CalendarEvent[]>();
  const singles = new Map<number, number>();
  const kept = new Uint8Array(events.length);
  for (const item of keyed) {
    // Only events on one day, that the grid sorts by time within it, may be held back.
    const single = item.days === 1 && item.span === 0;
    if (single) {
      const seen = singles.get(item.day) ?? 0;
      singles.set(item.day, seen + 1);
      if (seen < perDay) kept[item.index] = 1;
    } else {
      kept[item.index] = 1;
    }
    const offset = daysBetween(first.getTime(), item.day);
    const to = Math.min(dayKeys.length, offset + item.days);
    for (let at = Math.max(0, offset); at < to; at++) {
      const key = dayKeys[at];
      const list = byDay.get(key);
      if (list) list.push(item.event);
      else byDay.set(key, [item.event]);
    }
  }
  return { shown: events.filter((_, index) => kept[index]), byDay };
}
