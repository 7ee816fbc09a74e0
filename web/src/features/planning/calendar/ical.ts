// The iCalendar (RFC 5545) writer of the calendar export: one VEVENT per dated task and per time
// block, recurring items written once with their RRULE (and EXDATE for skipped dates), times in
// UTC or as dates, text escaped, lines folded at 75 octets and ended with CR LF.
import { addDays, format, max } from "date-fns";
import type { Task, TimeBlock } from "../../../store";

/** The fixed domain after the at sign in event UIDs. */
export const UID_DOMAIN = "orvanta.app";
export const ICS_MEDIA_TYPE = "text/calendar;charset=utf-8";

export interface IcsEvent {
  uid: string;
  summary: string;
  description?: string | null;
  start: Date;
  end: Date;
  allDay: boolean;
  status: "CONFIRMED" | "TENTATIVE";
  priority?: number;
  categories: string[];
  /** The rule's value: what follows "RRULE:". */
  rrule?: string;
  /** Skipped occurrence dates, "YYYY-MM-DD" (UTC). */
  exdates?: readonly string[];
  created?: Date;
  lastModified?: Date;
}

const PRIORITY: Record<string, number> = { urgent: 1, high: 3, medium: 5, low: 7 };

export function escapeText(text: string): string {
  return text
    .replace(/\\/g, "\\\\")
    .replace(/;/g, "\\;")
    .replace(/,/g, "\\,")
    .replace(/\r\n|\r|\n/g, "\\n");
}

const encoder = new TextEncoder();

/** Splits a content line into pieces of at most 75 octets (74 after the first), never inside a character. */
export function foldLine(line: string): string {
  if (encoder.encode(line).length <= 75) return line;
  const pieces: string[] = [];
  let piece = "";
  let octets = 0;
  for (const char of line) {
    const size = encoder.encode(char).length;
    const limit = pieces.length === 0 ? 75 : 74;
    if (octets + size > limit) {
      pieces.push(piece);
      piece = "";
      octets = 0;
    }
    piece += char;
    octets += size;
  }
  pieces.push(piece);
  return pieces.join("\r\n ");
}

export function contentLine(
  name: string,
  value: string,
  params: Record<string, string> = {},
): string {
  const head = Object.entries(params).reduce((line, [k, v]) => `${line};${k}=${v}`, name);
  return foldLine(`${head}:${value}`);
}

const pad = (n: number) => String(n).padStart(2, "0");

export const utcStamp = (d: Date) =>
  `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T` +
  `${pad(d.getUTCHours())}${pad(d.getUTCMinutes())}${pad(d.getUTCSeconds())}Z`;

/** The value of a stored rule text's RRULE line ("DTSTART:…\nRRULE:FREQ=…" or a bare rule). */
export function ruleValue(rule: string | null | undefined): string | undefined {
  if (!rule?.trim()) return undefined;
  const line = rule
    .split(/\r?\n/)
    .map((l) => l.trim())
    .find((l) => l.toUpperCase().startsWith("RRULE:") || l.toUpperCase().startsWith("FREQ="));
  if (!line) return undefined;
  return line.toUpperCase().startsWith("RRULE:") ? line.slice(6) : line;
}

function timeLines(name: string, date: Date, allDay: boolean): string {
  return allDay
    ? contentLine(name, format(date, "yyyyMMdd"), { VALUE: "DATE" })
    : contentLine(name, utcStamp(date));
}

function exdateLines(event: IcsEvent): string[] {
  return (event.exdates ?? [])
    .filter((d) => /^\d{4}-\d{2}-\d{2}$/.test(d))
    .map((day) => {
      const date = day.replace(/-/g, "");
      return event.allDay
        ? contentLine("EXDATE", date, { VALUE: "DATE" })
        : contentLine("EXDATE", date + utcStamp(event.start).slice(8));
    });
}

function eventLines(event: IcsEvent, now: Date): string[] {
  const lines = [
    "BEGIN:VEVENT",
    contentLine("UID", `${event.uid}@${UID_DOMAIN}`),
    contentLine("SUMMARY", escapeText(event.summary)),
    contentLine("DTSTAMP", utcStamp(now)),
    timeLines("DTSTART", event.start, event.allDay),
  ];
  // DTEND is exclusive and must come after DTSTART: an all-day item ends the day after its last
  // day, and a timed one that does not end after its start is written without an end.
  if (event.allDay) lines.push(timeLines("DTEND", addDays(max([event.start, event.end]), 1), true));
  else if (event.end > event.start) lines.push(timeLines("DTEND", event.end, false));
  if (event.description) lines.push(contentLine("DESCRIPTION", escapeText(event.description)));
  lines.push(contentLine("STATUS", event.status));
  if (event.priority !== undefined) lines.push(contentLine("PRIORITY", String(event.priority)));
  if (event.categories.length) {
    lines.push(contentLine("CATEGORIES", event.categories.map(escapeText).join(",")));
  }
  if (event.rrule) {
    lines.push(contentLine("RRULE", event.rrule));
    lines.push(...exdateLines(event));
  }
  if (event.created) lines.push(contentLine("CREATED", utcStamp(event.created)));
  if (event.lastModified) lines.push(contentLine("LAST-MODIFIED", utcStamp(event.lastModified)));
  lines.push("END:VEVENT");
  return lines;
}

export function taskToIcs(task: Task): IcsEvent | undefined {
  if (!task.due_date) return undefined;
  const allDay = Boolean(task.all_day);
  return {
    uid: task.id,
    summary: task.title,
    description: task.description,
    start: task.start_time ?? task.due_date,
    end: task.end_time ?? task.due_date,
    allDay,
    status: task.completed_at ? "CONFIRMED" : "TENTATIVE",
    priority: PRIORITY[task.priority],
    categories: [...(task.tags ?? []), task.status],
    rrule: ruleValue(task.recurrence_rule),
    exdates: task.recurrence_exceptions ?? [],
    created: task.created_at,
    lastModified: task.updated_at,
  };
}

export function timeBlockToIcs(block: TimeBlock): IcsEvent {
  return {
    uid: block.id,
    summary: block.title,
    description: block.description,
    start: block.start_time,
    end: block.end_time,
    allDay: false,
    status: "CONFIRMED",
    categories: block.color ? [block.color] : [],
    rrule: ruleValue(block.recurrence_rule),
    exdates: block.recurrence_exceptions ?? [],
    created: block.created_at,
    lastModified: block.updated_at,
  };
}

/** The whole calendar file. */
export function writeCalendar(
  events: readonly IcsEvent[],
  now = new Date(),
  timeZone = Intl.DateTimeFormat().resolvedOptions().timeZone,
): string {
  const lines = [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Orvanta//Calendar Export//EN",
    "CALSCALE:GREGORIAN",
    "METHOD:PUBLISH",
    contentLine("X-WR-CALNAME", escapeText("Orvanta Calendar")),
    contentLine("X-WR-CALDESC", escapeText("Exported from Orvanta")),
    contentLine("X-WR-TIMEZONE", timeZone),
  ];
  for (const event of events) lines.push(...eventLines(event, now));
  lines.push("END:VCALENDAR");
  return lines.join("\r\n") + "\r\n";
}

/** Every dated task and every live block, whatever the view shows. */
export function exportEvents(tasks: readonly Task[], blocks: readonly TimeBlock[]): IcsEvent[] {
  const events: IcsEvent[] = [];
  for (const task of tasks) {
    const event = task.deleted_at ? undefined : taskToIcs(task);
    if (event) events.push(event);
  }
  for (const block of blocks) if (!block.deleted_at) events.push(timeBlockToIcs(block));
  return events;
}

export const exportFileName = (today = new Date()) =>
  `orvanta-calendar-${format(today, "yyyy-MM-dd")}.ics`;
