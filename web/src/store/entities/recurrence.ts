// Task recurrence: the pattern the editor works with and the RFC 5545 rule text stored in
// `recurrence_rule` (a DTSTART line in UTC, then an RRULE line), converted both ways with the
// `rrule` library, plus the French summary and the occurrence expansion the calendar uses.
import { RRule, Weekday, type Options } from "rrule";
import { format } from "date-fns";

export type RecurrenceFrequency = "daily" | "weekly" | "monthly" | "yearly";

export interface RecurrencePattern {
  frequency: RecurrenceFrequency;
  interval: number;
  /** 0 = Sunday … 6 = Saturday; weekly only. */
  weekdays?: number[];
  /** 1 to 31; monthly only. */
  monthday?: number;
  count?: number;
  until?: Date;
}

const FREQUENCIES: Record<RecurrenceFrequency, number> = {
  daily: RRule.DAILY,
  weekly: RRule.WEEKLY,
  monthly: RRule.MONTHLY,
  yearly: RRule.YEARLY,
};

// rrule numbers weekdays from Monday (0) while the pattern numbers them from Sunday (0).
const toRRuleDay = (day: number) => new Weekday((day + 6) % 7);
const fromRRuleDay = (day: number) => (day + 1) % 7;

export const WEEKDAY_SHORT = ["Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"] as const;
export const WEEKDAY_LONG = [
  "Dimanche",
  "Lundi",
  "Mardi",
  "Mercredi",
  "Jeudi",
  "Vendredi",
  "Samedi",
] as const;

const SINGLE: Record<RecurrenceFrequency, string> = {
  daily: "Quotidien",
  weekly: "Hebdomadaire",
  monthly: "Mensuel",
  yearly: "Annuel",
};
export const UNIT: Record<RecurrenceFrequency, string> = {
  daily: "jours",
  weekly: "semaines",
  monthly: "mois",
  yearly: "ans",
};

export const INVALID_RECURRENCE = "Récurrence invalide";

export function patternToRRule(pattern: RecurrencePattern, start: Date): string {
  const options: Partial<Options> = {
    freq: FREQUENCIES[pattern.frequency],
    interval: Math.max(1, Math.floor(pattern.interval || 1)),
    dtstart: start,
  };
  if (pattern.frequency === "weekly" && pattern.weekdays?.length) {
    options.byweekday = pattern.weekdays.map(toRRuleDay);
  }
  if (pattern.frequency === "monthly" && pattern.monthday) options.bymonthday = pattern.monthday;
  if (pattern.count) options.count = pattern.count;
  else if (pattern.until) options.until = pattern.until;
  return new RRule(options).toString();
}

function parse(rule: string): RRule | undefined {
  if (!rule?.trim()) return undefined;
  try {
    const parsed = RRule.fromString(rule);
    return parsed.origOptions.freq === undefined ? undefined : parsed;
  } catch {
    return undefined;
  }
}

const asList = <T>(value: T | T[] | null | undefined): T[] =>
  value === null || value === undefined ? [] : Array.isArray(value) ? value : [value];

export function rRuleToPattern(rule: string): RecurrencePattern | undefined {
  const parsed = parse(rule);
  if (!parsed) return undefined;
  const options = parsed.origOptions;
  const frequency = (Object.keys(FREQUENCIES) as RecurrenceFrequency[]).find(
    (key) => FREQUENCIES[key] === options.freq,
  );
  if (!frequency) return undefined;
  const pattern: RecurrencePattern = { frequency, interval: options.interval ?? 1 };
  const days = asList(options.byweekday).map((day) =>
    fromRRuleDay(typeof day === "number" ? day : typeof day === "string" ? -1 : day.weekday),
  );
  if (days.length && days.every((d) => d >= 0)) pattern.weekdays = days;
  const monthdays = asList(options.bymonthday);
  if (monthdays.length) pattern.monthday = monthdays[0];
  if (options.count) pattern.count = options.count;
  else if (options.until) pattern.until = options.until;
  return pattern;
}

export function getRecurrenceDescription(
  recurrence: RecurrencePattern | string,
  language: "fr" = "fr",
): string {
  void language; // only French summaries are written
  const pattern = typeof recurrence === "string" ? rRuleToPattern(recurrence) : recurrence;
  if (!pattern || !(pattern.frequency in FREQUENCIES)) return INVALID_RECURRENCE;
  const interval = pattern.interval || 1;
  let text =
    interval === 1 ? SINGLE[pattern.frequency] : `Tous les ${interval} ${UNIT[pattern.frequency]}`;
  if (pattern.frequency === "weekly" && pattern.weekdays?.length) {
    text += ` le ${pattern.weekdays.map((day) => WEEKDAY_SHORT[day]).join(", ")}`;
  }
  if (pattern.frequency === "monthly" && pattern.monthday) {
    text += ` le ${pattern.monthday}${pattern.monthday === 1 ? "er" : ""}`;
  }
  if (pattern.count) text += `, ${pattern.count} fois`;
  else if (pattern.until) text += `, jusqu'au ${format(pattern.until, "dd/MM/yyyy")}`;
  return text;
}

/** Occurrences of `rule` between `from` and `to` inclusive, from the rule's own DTSTART. */
export function generateRecurrenceInstances(
  rule: string,
  start: Date,
  from: Date,
  to: Date,
  maximum = 100,
): Date[] {
  const parsed = parse(rule);
  if (!parsed) return [];
  const expanded = parsed.origOptions.dtstart
    ? parsed
    : new RRule({ ...parsed.origOptions, dtstart: start });
  const dates: Date[] = [];
  expanded.between(from, to, true, (date) => {
    dates.push(date);
    return dates.length < maximum;
  });
  return dates;
}
