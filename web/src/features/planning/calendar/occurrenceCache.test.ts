// Occurrences read through the month cache equal a direct expansion over the same range, cold or
// warm, for rules that fit a month and rules that overflow it, around a daylight-saving change.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { cachedOccurrences } from "./occurrenceCache";
import { occurrencesBetween, readRule } from "./occurrences";
import { gridRange } from "./viewState";

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "Europe/Paris";
});
afterAll(() => {
  process.env.TZ = zone;
});

const RULES = [
  "DTSTART:20260301T080000Z\nRRULE:FREQ=DAILY",
  "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR",
  "DTSTART:20260310T090000Z\nRRULE:FREQ=DAILY;COUNT=25",
  "DTSTART:20260215T090000Z\nRRULE:FREQ=WEEKLY;UNTIL=20260405T000000Z",
  "DTSTART;TZID=Europe/Paris:20260302T090000\nRRULE:FREQ=WEEKLY;BYDAY=MO",
  "DTSTART:20260301T000000Z\nRRULE:FREQ=HOURLY",
  "DTSTART:20260101T000000Z\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31",
];

describe("cachedOccurrences", () => {
  it.each(RULES)("matches a direct expansion: %s", (text) => {
    const anchor = new Date(2026, 2, 4, 9, 30);
    // March, April, March again and February's grid: the later ones read the kept months.
    for (const [month, maximum] of [
      [2, 100],
      [3, 100],
      [2, 100],
      [1, 100],
      [2, 5],
    ]) {
      const { start, end } = gridRange("month", new Date(2026, month, 15));
      const direct = occurrencesBetween(readRule(text)!, anchor, start, end, maximum);
      expect(cachedOccurrences(text, anchor, start, end, maximum)).toEqual(direct);
    }
  });

  it("tells anchors apart for rules without a start, and reads nothing from a bad rule", () => {
    const { start, end } = gridRange("month", new Date(2026, 2, 15));
    const rule = "RRULE:FREQ=WEEKLY;BYDAY=TU";
    const at9 = cachedOccurrences(rule, new Date(2026, 2, 3, 9), start, end, 100);
    const at14 = cachedOccurrences(rule, new Date(2026, 2, 3, 14), start, end, 100);
    expect(at9.map((d) => d.getHours())).toContain(9);
    expect(at14.map((d) => d.getHours())).toContain(14);
    expect(cachedOccurrences("FREQ=SOMETIMES", new Date(), start, end, 100)).toEqual([]);
  });
});
