// Occurrences of a recurrence rule over a span, in the user's local wall-clock time: the rule is
// expanded on "floating" dates (local clock readings stored as UTC), so a weekly 09:00 item stays
// at 09:00 across a daylight-saving change and BYDAY means the local weekday.
import { RRule } from "rrule";

const floating = (d: Date) =>
  new Date(
    Date.UTC(
      d.getFullYear(),
      d.getMonth(),
      d.getDate(),
      d.getHours(),
      d.getMinutes(),
      d.getSeconds(),
    ),
  );

const unfloat = (d: Date) =>
  new Date(
    d.getUTCFullYear(),
    d.getUTCMonth(),
    d.getUTCDate(),
    d.getUTCHours(),
    d.getUTCMinutes(),
    d.getUTCSeconds(),
  );

/** The rule, or undefined when the text cannot be read as one. */
export function readRule(text: string | null | undefined): RRule | undefined {
  if (!text?.trim()) return undefined;
  try {
    const rule = RRule.fromString(text);
    return rule.origOptions.freq === undefined ? undefined : rule;
  } catch {
    return undefined;
  }
}

/**
 * The first `maximum` occurrences of `rule` in [from, to] (both included), as local dates. The
 * rule's own start counts; `anchor` stands in when the text has none. A rule written with a TZID
 * already holds wall-clock readings, so its dates are taken as floating as they are.
 */
export function occurrencesBetween(
  rule: RRule,
  anchor: Date,
  from: Date,
  to: Date,
  maximum = 100,
): Date[] {
  const options = rule.origOptions;
  const wallClock = Boolean(options.tzid);
  const float = (d: Date) => (wallClock ? d : floating(d));
  const expanded = new RRule({
    ...options,
    tzid: null,
    dtstart: options.dtstart ? float(options.dtstart) : floating(anchor),
    until: options.until ? float(options.until) : null,
  });
  const found: Date[] = [];
  if (maximum <= 0) return found;
  expanded.between(floating(from), floating(to), true, (date) => {
    found.push(unfloat(date));
    return found.length < maximum;
  });
  return found;
}
