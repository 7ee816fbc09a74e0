// The export's iCalendar writer: the whole file against the fixture the service's feed writer is
// checked against too, the export's choice of items, and a read-back through ical.js.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import ICAL from "ical.js";
import type { Task, TimeBlock } from "../../../store";
import { exportEvents, foldLine, writeCalendar, type IcsEvent } from "./ical";

const fixtures = `${resolve(import.meta.dirname, "../../../../../server/tests/feeds/fixtures")}/`;

interface FixtureEvent extends Omit<IcsEvent, "start" | "end" | "created" | "lastModified"> {
  start: string;
  end: string;
  created?: string;
  lastModified?: string;
}

/** All-day values are local calendar days, timed ones instants. */
function when(text: string, allDay: boolean): Date {
  if (!allDay) return new Date(text);
  const [y, m, d] = text.split("-").map(Number);
  return new Date(y, m - 1, d);
}

describe("writeCalendar", () => {
  it("writes the shared fixture exactly as the feed does", () => {
    const fixture = JSON.parse(readFileSync(`${fixtures}calendar.json`, "utf8")) as {
      now: string;
      timeZone: string;
      events: FixtureEvent[];
    };
    const events: IcsEvent[] = fixture.events.map((e) => ({
      ...e,
      start: when(e.start, e.allDay),
      end: when(e.end, e.allDay),
      created: e.created ? new Date(e.created) : undefined,
      lastModified: e.lastModified ? new Date(e.lastModified) : undefined,
    }));
    const written = writeCalendar(events, new Date(fixture.now), fixture.timeZone);
    expect(written).toBe(readFileSync(`${fixtures}calendar.ics`, "utf8"));
  });

  it("folds long lines into pieces of at most 75 octets, continued by one space", () => {
    const description = `DESCRIPTION:${"x".repeat(200)}`;
    const pieces = foldLine(description).split("\r\n");
    expect(pieces[0]).toHaveLength(75);
    for (const piece of pieces.slice(1)) {
      expect(piece.startsWith(" ")).toBe(true);
      expect(piece.length).toBeLessThanOrEqual(75);
    }
    expect(pieces.map((p, i) => (i ? p.slice(1) : p)).join("")).toBe(description);
  });
});

const base = {
  user_id: "u",
  version: 1,
  synced: true,
  created_at: new Date("2026-03-01T07:00:00Z"),
  updated_at: new Date("2026-03-02T07:00:00Z"),
};

describe("exportEvents", () => {
  it("keeps dated live tasks and live blocks, and ical.js reads back the same events and rules", () => {
    const tasks = [
      {
        ...base,
        id: "t1",
        title: "Daily; standup",
        status: "todo",
        priority: "high",
        tags: ["équipe"],
        due_date: new Date("2026-03-23T08:00:00Z"),
        start_time: new Date("2026-03-23T08:00:00Z"),
        end_time: new Date("2026-03-23T08:15:00Z"),
        recurrence_rule: "DTSTART:20260323T080000Z\nRRULE:FREQ=DAILY;COUNT=5",
        recurrence_exceptions: ["2026-03-24"],
      },
      { ...base, id: "t2", title: "No date", status: "todo", priority: "low" },
      {
        ...base,
        id: "t3",
        title: "Gone",
        status: "todo",
        priority: "low",
        due_date: new Date(),
        deleted_at: new Date(),
      },
    ] as Task[];
    const blocks = [
      {
        ...base,
        id: "b1",
        title: "Deep Work Session",
        start_time: new Date("2026-03-23T09:00:00Z"),
        end_time: new Date("2026-03-23T11:00:00Z"),
        color: "#3b82f6",
        is_locked: false,
        is_recurring: false,
      },
    ] as TimeBlock[];
    const text = writeCalendar(exportEvents(tasks, blocks));
    const vevents = new ICAL.Component(ICAL.parse(text)).getAllSubcomponents("vevent");
    const read = vevents.map((v) => {
      const event = new ICAL.Event(v);
      return {
        uid: event.uid,
        summary: event.summary,
        start: event.startDate.toJSDate().toISOString(),
        rule: v.getFirstPropertyValue("rrule")?.toString() ?? null,
        exdate: v.getFirstPropertyValue("exdate")?.toString() ?? null,
        priority: v.getFirstPropertyValue("priority"),
      };
    });
    expect(read).toEqual([
      {
        uid: "t1@orvanta.app",
        summary: "Daily; standup",
        start: "2026-03-23T08:00:00.000Z",
        rule: "FREQ=DAILY;COUNT=5",
        exdate: "2026-03-24T08:00:00Z",
        priority: 3,
      },
      {
        uid: "b1@orvanta.app",
        summary: "Deep Work Session",
        start: "2026-03-23T09:00:00.000Z",
        rule: null,
        exdate: null,
        priority: null,
      },
    ]);
    const occurrences = new ICAL.Event(vevents[0]).iterator();
    const days: string[] = [];
    for (let next = occurrences.next(); next; next = occurrences.next()) {
      days.push(next.toJSDate().toISOString().slice(0, 10));
    }
    expect(days).toEqual(["2026-03-23", "2026-03-25", "2026-03-26", "2026-03-27"]);
  });
});
