// The grids' event ordering and range test on plain numbers against the library's own versions,
// over edges that matter: midnights, seconds, a month's end, no length, the daylight-saving
// change of 29 March 2026 in Europe/Paris.
import { afterAll, beforeAll, expect, it } from "vitest";
import { dateFnsLocalizer } from "react-big-calendar";
import { format, getDay, parse, startOfWeek } from "date-fns";
import { inEventRange, sortEvents } from "./localizer";

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "Europe/Paris";
});
afterAll(() => {
  process.env.TZ = zone;
});

/** The library's localizer as it comes, for reference. */
const reference = dateFnsLocalizer({
  format,
  parse,
  startOfWeek,
  getDay,
  locales: {},
}) as unknown as {
  sortEvents(pair: { evtA: Span; evtB: Span }): number;
  inEventRange(args: { event: Span; range: Span }): boolean;
};

interface Span {
  start: Date;
  end: Date;
  allDay?: boolean;
}

const at = (m: number, d: number, h = 0, min = 0, s = 0) => new Date(2026, m - 1, d, h, min, s);

function spans(): Span[] {
  return [
    { start: at(3, 29, 1), end: at(3, 29, 4) },
    { start: at(3, 29), end: at(3, 30), allDay: true },
    { start: at(3, 29, 3, 30), end: at(3, 29, 3, 30) },
    { start: at(3, 28, 23), end: at(3, 29, 1) },
    { start: at(3, 28, 22), end: at(3, 29) },
    { start: at(3, 29), end: at(3, 29) },
    { start: at(3, 29, 9, 0, 30), end: at(3, 29, 9, 0, 45) },
    { start: at(3, 31, 22), end: at(4, 1, 1) },
    { start: at(3, 25, 9), end: at(3, 30, 9) },
    { start: at(3, 29, 9), end: at(3, 29, 10), allDay: true },
    { start: at(3, 29, 9), end: at(3, 29, 11) },
    { start: at(3, 30, 0, 0, 30), end: at(3, 30, 0, 0, 40) },
  ];
}

it("orders events as the library does", () => {
  const all = spans();
  for (const evtA of all)
    for (const evtB of all)
      expect(Math.sign(sortEvents({ evtA, evtB })), `${evtA.start} / ${evtB.start}`).toBe(
        Math.sign(reference.sortEvents({ evtA, evtB })),
      );
});

it("tells which events meet a range as the library does", () => {
  const ranges: Span[] = [
    { start: at(3, 23), end: at(3, 29, 23, 59, 59) },
    { start: at(3, 29), end: at(3, 29, 23, 59) },
    { start: at(3, 30), end: at(4, 5, 23, 59, 59) },
    { start: at(3, 29, 3, 30), end: at(3, 29, 3, 30) },
    { start: at(3, 30, 0, 0, 35), end: at(3, 31) },
  ];
  for (const event of spans())
    for (const range of ranges)
      expect(inEventRange({ event, range }), `${event.start} in ${range.start}`).toBe(
        reference.inEventRange({ event, range }),
      );
});
