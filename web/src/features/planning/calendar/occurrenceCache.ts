// Occurrences of a rule over a range, expanded a calendar month at a time and kept: moving to the
// next month or back reuses the months the previous grid already covered (a month grid spans
// parts of three). A month with more occurrences than a chunk holds is expanded for the range
// directly, as is every rule while the cache is cold.
import { addMonths, startOfMonth } from "date-fns";
import { occurrencesBetween, readRule } from "./occurrences";

const CHUNK_MAX = 400;
const MAX_ENTRIES = 5_000;

/** Rule text and anchor (which only counts when the text has no start), then the month. */
const chunks = new Map<string, Date[]>();

/** The rule's occurrences in the calendar month starting at `month`; undefined when the month
 * holds more than a chunk or the text cannot be read as a rule. */
export function monthOccurrences(text: string, anchor: Date, month: Date): Date[] | undefined {
  const key = `${text}\u0000${anchor.getTime()}\u0000${month.getTime()}`;
  let found = chunks.get(key);
  if (!found) {
    const rule = readRule(text);
    if (!rule) return undefined;
    const end = new Date(addMonths(month, 1).getTime() - 1);
    found = occurrencesBetween(rule, anchor, month, end, CHUNK_MAX);
    if (chunks.size >= MAX_ENTRIES) chunks.clear();
    chunks.set(key, found);
  }
  return found.length < CHUNK_MAX ? found : undefined;
}

/** The first `maximum` occurrences of the rule `text` in [from, to] (both included), as local
 * dates; none when the text cannot be read as a rule. */
export function cachedOccurrences(
  text: string,
  anchor: Date,
  from: Date,
  to: Date,
  maximum: number,
): Date[] {
  const found: Date[] = [];
  for (let month = startOfMonth(from); month <= to; month = addMonths(month, 1)) {
    const chunk = monthOccurrences(text, anchor, month);
    if (!chunk) {
      const rule = readRule(text);
      return rule ? occurrencesBetween(rule, anchor, from, to, maximum) : [];
    }
    for (const date of chunk) {
      if (found.length >= maximum) return found;
      if (date >= from && date <= to) found.push(date);
    }
  }
  return found;
}
