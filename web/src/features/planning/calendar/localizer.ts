// The date-fns localizer every calendar grid and the month layout share: weeks from Monday, English
// and French texts. The grids call its event ordering and range test for every event in every
// week row; the generic date arithmetic behind them dominated a busy month, so both are replaced
// by the same comparisons on plain numbers.
import { dateFnsLocalizer } from "react-big-calendar";
import { format, getDay, parse, startOfWeek } from "date-fns";
import { enUS, fr } from "date-fns/locale";

export const localizer = dateFnsLocalizer({
  format,
  parse,
  startOfWeek: (date: Date) => startOfWeek(date, { weekStartsOn: 1 }),
  getDay,
  locales: { "en-US": enUS, fr },
});

/** Local midnight of the date's day, in milliseconds. */
export const dayStart = (date: Date) =>
  new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();

const minuteStart = (date: Date) => new Date(date).setSeconds(0, 0);

/** The grids' "day span": days of the month apart, so an event over a month's end counts as
 * long; it decides which events a week row sorts first. */
export const daySpan = (start: Date, end: Date) => Math.abs(start.getDate() - end.getDate());

interface Span {
  start: Date;
  end: Date;
  allDay?: boolean;
}

/** By start day, then longer day span, all-day, start and end. */
export function sortEvents({ evtA: a, evtB: b }: { evtA: Span; evtB: Span }): number {
  return (
    dayStart(a.start) - dayStart(b.start) ||
    daySpan(b.start, b.end) - daySpan(a.start, a.end) ||
    Number(!!b.allDay) - Number(!!a.allDay) ||
    +a.start - +b.start ||
    +a.end - +b.end
  );
}

/** Whether the event meets the range's days: it starts by the range's last day and ends after
 * its first minute (or at it, when the event has no length past its start day's midnight). */
export function inEventRange({ event, range }: { event: Span; range: Span }): boolean {
  const start = dayStart(event.start);
  const end = minuteStart(event.end);
  const from = minuteStart(range.start);
  return start <= dayStart(range.end) && (start !== end ? end > from : end >= from);
}

Object.assign(localizer, { sortEvents, inEventRange });
