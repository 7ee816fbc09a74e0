// The month layout against the grid's own layout code: for every week row and every cell limit,
// the trimmed set of events shows the same events as the full set, and the "+N more" count taken
// from the full day equals the grid's count over the full set.
// eslint-disable-next-line @typescript-eslint/triple-slash-reference -- types for the grid helpers this test alone uses
/// <reference path="./gridLevels.d.ts" />
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  eventLevels,
  eventSegments,
  inRange,
  sortWeekEvents,
  type Accessors,
} from "react-big-calendar/lib/utils/eventLevels";
import type { CalendarEvent } from "./events";
import { localizer } from "./localizer";
import { monthCellCapacity, monthLayout } from "./monthCells";
import { gridRange } from "./viewState";

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "Europe/Paris";
});
afterAll(() => {
  process.env.TZ = zone;
});

const at = (m: number, d: number, h = 0, min = 0) => new Date(2026, m - 1, d, h, min);
const accessors: Accessors<CalendarEvent> = {
  start: (e) => e.start,
  end: (e) => e.end,
  allDay: (e) => e.allDay,
};

let serial = 0;
const event = (start: Date, end: Date, allDay = false): CalendarEvent => ({
  id: `e${serial++}`,
  title: "",
  start,
  end,
  allDay,
  resource: { type: "task", color: "#000" },
});

/** March 2026 (its grid runs 23 February to 5 April, over the daylight-saving change of the
 * 29th): a crowded day, ties, long and overnight events, an end at midnight, one over a month's
 * end, one of no length, and quiet days. */
function fixture(): CalendarEvent[] {
  const events: CalendarEvent[] = [];
  for (let i = 0; i < 30; i++) {
    const start = at(3, 11, 8 + ((i * 7) % 12), (i % 4) * 15);
    events.push(event(start, new Date(start.getTime() + 3_600_000), i % 9 === 0));
  }
  for (let i = 0; i < 12; i++) events.push(event(at(3, 12, 9), at(3, 12, 10))); // identical
  for (let i = 0; i < 10; i++) events.push(event(at(3, 29, 1 + i), at(3, 29, 2 + i))); // DST day
  events.push(
    event(at(3, 10, 14), at(3, 13, 9)),
    event(at(3, 11, 23), at(3, 12, 1)),
    event(at(3, 11, 22), at(3, 12)),
    event(at(2, 28, 22), at(3, 1, 2)),
    event(at(3, 31, 22), at(4, 1)),
    event(at(3, 11, 12), at(3, 11, 12)),
    event(at(3, 11), at(3, 12), true),
    event(at(2, 24, 9), at(2, 24, 10)),
    event(at(4, 4, 9), at(4, 4, 10)),
    event(at(3, 20, 9), at(3, 20, 10)),
  );
  // Shuffle deterministically: the layout must not depend on the input being sorted.
  return events
    .map((e, i) => [((i * 37) % 101) + i / 1000, e] as const)
    .sort((a, b) => a[0] - b[0])
    .map(([, e]) => e);
}

/** What the grid shows in one week row with `limit` event lines: the visible events, and per
 * day the number it hides. */
function gridRow(events: CalendarEvent[], week: Date[], limit: number) {
  const inWeek = events.filter((e) => inRange(e, week[0], week[6], accessors, localizer));
  const segments = sortWeekEvents(inWeek, accessors, localizer).map((e) =>
    eventSegments(e, week, accessors, localizer),
  );
  const { levels, extra } = eventLevels(segments, limit);
  const visible = levels
    .flat()
    .map((s) => s.event.id)
    .sort();
  const inSlot = (slot: number) => segments.filter((s) => s.left <= slot && s.right >= slot);
  const hidden = week.map((_, i) => extra.filter((s) => s.left <= i + 1 && s.right >= i + 1));
  return { visible, hidden, inSlot };
}

/** March 2026's grid and its week rows (made once the time zone is set). */
function grid() {
  const range = gridRange("month", at(3, 15));
  const days: Date[] = [];
  for (
    let d = range.start;
    d <= range.end;
    d = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1)
  )
    days.push(d);
  return {
    range,
    weeks: Array.from({ length: days.length / 7 }, (_, w) => days.slice(w * 7, w * 7 + 7)),
  };
}

describe("monthLayout", () => {
  it.each([1, 2, 4, 8])("shows what the full set shows with %i lines a cell", (limit) => {
    const { range, weeks } = grid();
    const events = fixture();
    const layout = monthLayout(events, range, limit + 2);
    expect(layout.shown.length).toBeLessThan(events.length);
    for (const week of weeks) {
      const full = gridRow(events, week, limit);
      const trimmed = gridRow(layout.shown, week, limit);
      expect(trimmed.visible).toEqual(full.visible);
      week.forEach((day, i) => {
        const handed = trimmed.inSlot(i + 1).length;
        const count = trimmed.hidden[i].length;
        const all = layout.byDay.get(day.getTime()) ?? [];
        // The "+N more" count from the full day; the grid shows its link only when it hides any.
        expect(all.length - (handed - count), day.toDateString()).toBe(full.hidden[i].length);
        expect(count > 0).toBe(full.hidden[i].length > 0);
        // A single hidden event the grid draws in place of a link: the same with both sets.
        expect(count === 1).toBe(full.hidden[i].length === 1);
      });
    }
  });

  it("lists every event of each day, in the grid's order, and keeps the input order", () => {
    const { range, weeks } = grid();
    const events = fixture();
    const layout = monthLayout(events, range, 3);
    for (const week of weeks) {
      const full = gridRow(events, week, Infinity);
      week.forEach((day, i) => {
        const listed = (layout.byDay.get(day.getTime()) ?? []).map((e) => e.id);
        expect(listed).toEqual(full.inSlot(i + 1).map((s) => s.event.id));
      });
    }
    const order = new Map(events.map((e, i) => [e, i]));
    const positions = layout.shown.map((e) => order.get(e)!);
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
  });

  it("hands everything over when no day is crowded", () => {
    const { range } = grid();
    const events = [event(at(3, 2, 9), at(3, 2, 10)), event(at(3, 3, 9), at(3, 5, 10))];
    expect(monthLayout(events, range, 3).shown).toEqual(events);
    expect(monthLayout([], range, 3)).toEqual({ shown: [], byDay: new Map() });
  });
});

describe("monthCellCapacity", () => {
  it.each([
    // grid height, weeks, lines: the week's share at 18px a line, two more to keep "+N more"
    [720, 5, 10],
    [720, 6, 9],
    [300, 5, 9], // never below the grid's minimum height of 560
  ])("a grid %ipx high over %i weeks holds %i lines a cell", (height, weeks, lines) => {
    expect(monthCellCapacity(height, weeks)).toBe(lines);
  });

  it("counts in measured lines, never below 18px", () => {
    expect(monthCellCapacity(720, 5, 24)).toBe(8);
    expect(monthCellCapacity(720, 5, 12)).toBe(10);
  });

  it("guesses from the screen before the grid is measured, never below the measured case", () => {
    expect(monthCellCapacity(undefined, 6)).toBeGreaterThanOrEqual(monthCellCapacity(560, 4));
  });
});
