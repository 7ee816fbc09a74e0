// The calendar's smaller rules as tables: navigation and visible ranges, what a gesture writes,
// the unscheduled list, the timeline's bars and groups, swipes and the overlap warning's text.
import { describe, expect, it } from "vitest";
import type { Task, TimeBlock } from "../../../store";
import type { CalendarEvent } from "./events";
import { dropChanges, gestureWrite, unscheduledTasks } from "./gestures";
import { groupTasks, taskBar, timelineRange } from "./timeline";
import { checkDraft, conflictSummary } from "./timeBlockFormRules";
import { swipeDirection } from "./useSwipe";
import { stepDate, visibleRange, type CalendarViewName } from "./viewState";

const d = (y: number, m: number, day: number, h = 0, min = 0) => new Date(y, m - 1, day, h, min);
const task = (id: string, fields: Partial<Task> = {}): Task => ({
  id,
  user_id: "u",
  title: id,
  status: "todo",
  priority: "medium",
  version: 1,
  synced: true,
  created_at: d(2026, 1, 1),
  updated_at: d(2026, 1, 1),
  ...fields,
});

describe("navigation", () => {
  it.each<[CalendarViewName, Date, Date, Date]>([
    ["month", d(2026, 1, 31), d(2026, 2, 28), d(2025, 12, 31)],
    ["agenda", d(2026, 3, 31), d(2026, 4, 30), d(2026, 2, 28)],
    ["week", d(2026, 3, 10), d(2026, 3, 17), d(2026, 3, 3)],
    ["day", d(2026, 3, 1), d(2026, 3, 2), d(2026, 2, 28)],
    ["timeline", d(2026, 3, 10), d(2026, 3, 10), d(2026, 3, 10)],
  ])("%s from %s goes to %s and back to %s", (view, from, next, previous) => {
    expect(stepDate(view, from, 1)).toEqual(next);
    expect(stepDate(view, from, -1)).toEqual(previous);
  });

  it("shows whole months, Monday-to-Sunday weeks, single days and 30 agenda days", () => {
    const at = d(2026, 3, 11, 15, 20); // a Wednesday
    const span = (v: CalendarViewName) => {
      const r = visibleRange(v, at);
      return [r.start.toString(), r.end.toString()];
    };
    expect(span("month")).toEqual([
      d(2026, 3, 1).toString(),
      new Date(2026, 2, 31, 23, 59, 59, 999).toString(),
    ]);
    expect(span("week")).toEqual([
      d(2026, 3, 9).toString(),
      new Date(2026, 2, 15, 23, 59, 59, 999).toString(),
    ]);
    expect(span("agenda")).toEqual([d(2026, 3, 11).toString(), d(2026, 4, 10, 15, 20).toString()]);
    expect(span("timeline")).toEqual(span("day"));
  });
});

const event = (resource: Partial<CalendarEvent["resource"]>): CalendarEvent => ({
  id: "e",
  title: "e",
  start: d(2026, 3, 2, 9),
  end: d(2026, 3, 2, 10),
  allDay: false,
  resource: { type: "task", taskId: "t", color: "#000000", ...resource },
});

describe("gestures", () => {
  const [start, end] = [d(2026, 3, 3, 14), d(2026, 3, 3, 15)];

  it.each([
    [
      "move",
      event({}),
      {
        kind: "task",
        changes: { due_date: start, start_time: start, end_time: end },
        done: "Task rescheduled",
      },
    ],
    [
      "resize",
      event({}),
      {
        kind: "task",
        changes: { start_time: start, end_time: end },
        done: "Task duration updated",
      },
    ],
    [
      "move",
      event({ type: "time-block", timeBlockId: "b" }),
      { kind: "time-block", id: "b", done: "Time block moved" },
    ],
    [
      "resize",
      event({ type: "time-block", timeBlockId: "b" }),
      { kind: "time-block", id: "b", done: "Time block resized" },
    ],
    [
      "move",
      event({ recurrenceRule: "RRULE:FREQ=DAILY", isRecurringInstance: true }),
      { refused: "Recurring event drag-drop not supported" },
    ],
    [
      "resize",
      event({ type: "time-block", timeBlockId: "b", recurrenceRule: "RRULE:FREQ=DAILY" }),
      { refused: "Recurring event resize not supported" },
    ],
  ] as const)("%s of %o writes %o", (gesture, ev, expected) => {
    expect(gestureWrite(gesture, ev, start, end)).toMatchObject(expected);
  });

  it("schedules a dropped task for its estimate, or all day on the all-day row", () => {
    const estimated = { ...task("t"), estimated_hours: 2.5 };
    expect(dropChanges(estimated, d(2026, 3, 3, 14), false)).toEqual({
      due_date: d(2026, 3, 3, 14),
      start_time: d(2026, 3, 3, 14),
      end_time: d(2026, 3, 3, 16, 30),
      all_day: false,
    });
    expect(dropChanges(task("t"), d(2026, 3, 3, 14), false).end_time).toEqual(d(2026, 3, 3, 15));
    expect(dropChanges(task("t"), d(2026, 3, 3), true)).toEqual({
      due_date: d(2026, 3, 3),
      start_time: null,
      end_time: null,
      all_day: true,
    });
  });

  it("lists titled, open, live tasks without a start time as unscheduled", () => {
    const tasks = [
      task("a"),
      task("timed", { start_time: d(2026, 3, 3, 9) }),
      task("all-day", { due_date: d(2026, 3, 3), all_day: true }),
      task("done", { status: "done" }),
      task("deleted", { deleted_at: d(2026, 3, 1) }),
      task("blank", { title: "   " }),
    ];
    expect(unscheduledTasks(tasks).map((t) => t.id)).toEqual(["a", "all-day"]);
  });
});

describe("timeline", () => {
  it("places bars by whole days from the range start, clipped to the range", () => {
    const range = timelineRange("Mois", d(2026, 3, 17));
    const bar = (fields: Partial<Task>) => taskBar(task("t", fields), range, 50);
    expect(bar({ start_time: d(2026, 3, 3, 10), end_time: d(2026, 3, 5, 9) })).toEqual({
      left: 100,
      width: 150,
    });
    expect(bar({ start_time: d(2026, 2, 20), end_time: d(2026, 3, 2) })).toEqual({
      left: 0,
      width: 100,
    });
    expect(bar({ start_time: d(2026, 4, 2) })).toBeUndefined();
    expect(timelineRange("Jour", d(2026, 3, 17, 15)).end).toEqual(d(2026, 3, 24));
  });

  it("groups open tasks under their first loaded folder, else under no project", () => {
    const folders: Record<string, string[]> = { a: ["f1", "f2"], b: ["f2"], c: ["gone"] };
    const groups = groupTasks(
      [task("a"), task("b"), task("c"), task("d"), task("e", { status: "done" })],
      (id) => folders[id] ?? [],
      new Set(["f1", "f2"]),
    );
    expect(Object.fromEntries([...groups].map(([k, v]) => [k, v.map((t) => t.id)]))).toEqual({
      f1: ["a"],
      f2: ["b"],
      "": ["c", "d"],
    });
  });
});

describe("swipes", () => {
  it.each([
    [-80, 10, 200, 1],
    [80, -10, 200, -1],
    [-50, 0, 200, 0],
    [-80, 0, 450, 0],
    [-70, 90, 200, 0],
  ])("dx %i dy %i in %i ms goes %i", (dx, dy, ms, expected) => {
    expect(swipeDirection(dx, dy, ms)).toBe(expected);
  });
});

describe("time block form rules", () => {
  it.each([
    [
      { title: "", description: "" },
      {
        title: "Le titre est requis",
        start: "L'heure de début est requise",
        end: "L'heure de fin est requise",
      },
    ],
    [
      {
        title: "x".repeat(201),
        description: "y".repeat(1001),
        start: d(2026, 3, 3, 10),
        end: d(2026, 3, 3, 10),
      },
      {
        title: "Le titre est trop long",
        description: "La description est trop longue",
        end: "L'heure de fin doit être après l'heure de début",
      },
    ],
    [{ title: "ok", description: "", start: d(2026, 3, 3, 23), end: d(2026, 3, 4, 1) }, {}],
  ])("checks %o", (draft, errors) => {
    expect(checkDraft(draft)).toEqual(errors);
  });

  it("words the overlap warning with plurals and the remainder line", () => {
    const block = (n: number) =>
      ({
        title: `B${n}`,
        start_time: d(2026, 3, 3, 9 + n),
        end_time: d(2026, 3, 3, 10 + n),
      }) as TimeBlock;
    expect(conflictSummary([block(0)])).toEqual({
      sentence: " Ce bloc de temps chevauche 1 autre bloc :",
      lines: ["B0 (09:00 - 10:00)"],
      more: undefined,
    });
    const five = conflictSummary([0, 1, 2, 3, 4].map(block));
    expect(five.sentence).toBe(" Ce bloc de temps chevauche 5 autres blocs :");
    expect(five.lines).toHaveLength(3);
    expect(five.more).toBe("... et 2 autres");
    expect(conflictSummary([0, 1, 2, 3].map(block)).more).toBe("... et 1 autre");
  });
});
