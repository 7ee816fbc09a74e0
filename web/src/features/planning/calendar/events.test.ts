// Tasks and time blocks as calendar events, in Europe/Paris so the daylight-saving change of
// 29 March 2026 lies inside the ranges: kinds, filters, recurrence, exceptions and the limits.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Task, TimeBlock } from "../../../store";
import { patternToRRule } from "../../../store/entities/recurrence";
import { combineCalendarEvents, getEventStyle, MAX_OCCURRENCES } from "./events";
import { ALL_FILTERS, gridRange, visibleRange } from "./viewState";

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "Europe/Paris";
});
afterAll(() => {
  process.env.TZ = zone;
});

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);
const stamps = { version: 1, synced: true, created_at: new Date(0), updated_at: new Date(0) };

const task = (id: string, fields: Partial<Task>): Task => ({
  id,
  user_id: "u",
  title: id,
  status: "todo",
  priority: "medium",
  ...stamps,
  ...fields,
});

const block = (id: string, start: Date, end: Date, fields: Partial<TimeBlock> = {}): TimeBlock => ({
  id,
  user_id: "u",
  title: id,
  start_time: start,
  end_time: end,
  color: "",
  is_locked: false,
  is_recurring: Boolean(fields.recurrence_rule),
  ...stamps,
  ...fields,
});

const clock = (d: Date) =>
  `${d.getDate()}/${d.getMonth() + 1} ${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;

describe("combineCalendarEvents", () => {
  const march = visibleRange("month", local(2026, 3, 15));

  it("turns single tasks and blocks into events, tasks first", () => {
    const events = combineCalendarEvents(
      [
        task("due-only", { due_date: local(2026, 3, 10) }),
        task("starts", { start_time: local(2026, 3, 11, 14), priority: "high" }),
        task("undated", {}),
        task("deleted", { due_date: local(2026, 3, 10), deleted_at: new Date() }),
      ],
      [block("b", local(2026, 3, 12, 9), local(2026, 3, 12, 10))],
      ALL_FILTERS,
      march,
    );
    expect(
      events.map((e) => [e.id, clock(e.start), clock(e.end), e.allDay, e.resource.color]),
    ).toEqual([
      ["due-only", "10/3 00:00", "10/3 01:00", true, "#94a3b8"],
      ["starts", "11/3 14:00", "11/3 15:00", false, "#f87171"],
      ["b", "12/3 09:00", "12/3 10:00", false, "#3b82f6"],
    ]);
  });

  it("keeps a weekly 09:00 block at 09:00 local time across the change to summer time", () => {
    const start = local(2026, 3, 16, 9);
    const rule = patternToRRule({ frequency: "weekly", interval: 1, weekdays: [1] }, start);
    const events = combineCalendarEvents(
      [],
      [block("w", start, local(2026, 3, 16, 10), { recurrence_rule: rule })],
      ALL_FILTERS,
      { start: local(2026, 3, 16), end: local(2026, 4, 12, 23, 59) },
    );
    expect(events.map((e) => `${clock(e.start)}-${clock(e.end).slice(-5)}`)).toEqual([
      "16/3 09:00-10:00",
      "23/3 09:00-10:00",
      "30/3 09:00-10:00",
      "6/4 09:00-10:00",
    ]);
    expect(events[2]).toMatchObject({
      id: `w_${local(2026, 3, 30, 9).getTime()}`,
      resource: { isRecurringInstance: true, instanceDate: "2026-03-30", timeBlockId: "w" },
    });
  });

  it("expands a daily task at its anchor's clock time, skipping excepted UTC dates", () => {
    // The rule was written at another moment of the day: the anchor's time wins.
    const rule = patternToRRule({ frequency: "daily", interval: 1 }, local(2026, 3, 1, 18, 45));
    const week = visibleRange("week", local(2026, 3, 25));
    const events = combineCalendarEvents(
      [
        task("daily", {
          start_time: local(2026, 3, 2, 9, 30),
          recurrence_rule: rule,
          recurrence_exceptions: ["2026-03-27"],
        }),
      ],
      [],
      ALL_FILTERS,
      week,
    );
    expect(events.map((e) => clock(e.start))).toEqual([
      "23/3 09:30",
      "24/3 09:30",
      "25/3 09:30",
      "26/3 09:30",
      "28/3 09:30",
      "29/3 09:30",
    ]);
    expect(events.every((e) => e.end.getTime() - e.start.getTime() === 3_600_000)).toBe(true);
  });

  it("keeps only what meets the range: a month grid reaches into the weeks around it", () => {
    // March 2026 runs from Sunday the 1st: its grid starts on Monday 23 February.
    const grid = gridRange("month", local(2026, 3, 15));
    const daily = patternToRRule({ frequency: "daily", interval: 1 }, local(2026, 2, 1, 8));
    const events = combineCalendarEvents(
      [
        task("before", { due_date: local(2026, 2, 22) }),
        task("leading", { due_date: local(2026, 2, 23) }),
        task("spanning", { start_time: local(2026, 1, 5), end_time: local(2026, 3, 2) }),
        task("after", { start_time: local(2026, 4, 6, 0, 30) }),
      ],
      [
        block("trailing", local(2026, 4, 5, 22), local(2026, 4, 5, 23)),
        block("daily", local(2026, 2, 1, 8), local(2026, 2, 1, 9), { recurrence_rule: daily }),
      ],
      ALL_FILTERS,
      grid,
    );
    const ids = events.map((e) => e.id.split("_")[0]);
    expect(ids.filter((id) => id !== "daily")).toEqual(["leading", "spanning", "trailing"]);
    expect(ids.filter((id) => id === "daily")).toHaveLength(42);
    expect(clock(events.find((e) => e.id.startsWith("daily"))!.start)).toBe("23/2 08:00");
  });

  it("shows nothing for an unreadable rule or a recurring task without a date, and caps expansion", () => {
    const daily = patternToRRule({ frequency: "daily", interval: 1 }, local(2025, 1, 1, 8));
    const events = combineCalendarEvents(
      [
        task("garbage", { due_date: local(2026, 3, 3), recurrence_rule: "RRULE:NOT=A;RULE" }),
        task("no-anchor", { recurrence_rule: daily }),
      ],
      [block("many", local(2025, 1, 1, 8), local(2025, 1, 1, 9), { recurrence_rule: daily })],
      ALL_FILTERS,
      { start: local(2025, 1, 1), end: local(2026, 1, 1) },
    );
    expect(events).toHaveLength(MAX_OCCURRENCES);
    expect(events.every((e) => e.resource.timeBlockId === "many")).toBe(true);
    expect(clock(events[0].start)).toBe("1/1 08:00");
  });

  it.each([
    [{ showLowPriority: false }, ["high", "medium", "b"]],
    [{ showHighPriority: false, showMediumPriority: false }, ["low", "b"]],
    [{ showTasks: false }, ["b"]],
    [{ showTimeBlocks: false }, ["high", "medium", "low"]],
  ])("filters %o keep %o", (filters, ids) => {
    const day = local(2026, 3, 9);
    const events = combineCalendarEvents(
      (["high", "medium", "low"] as const).map((p) => task(p, { priority: p, due_date: day })),
      [block("b", local(2026, 3, 9, 9), local(2026, 3, 9, 10))],
      { ...ALL_FILTERS, ...filters },
      march,
    );
    expect(events.map((e) => e.id)).toEqual(ids);
  });
});

describe("getEventStyle", () => {
  it("fills with the event colour and dims and strikes a done task", () => {
    const [todo, done] = combineCalendarEvents(
      [
        task("a", { due_date: local(2026, 3, 2), priority: "low" }),
        task("b", { due_date: local(2026, 3, 2), status: "done" }),
      ],
      [],
      ALL_FILTERS,
    );
    expect(getEventStyle(todo)).toMatchObject({ backgroundColor: "#34d399", color: "#ffffff" });
    expect(getEventStyle(todo).opacity).toBeUndefined();
    expect(getEventStyle(done)).toMatchObject({ opacity: 0.6, textDecoration: "line-through" });
  });
});
