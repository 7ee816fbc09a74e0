// Recurrence rules written and read back through the rrule library, and their French summaries.
import { describe, expect, it } from "vitest";
import {
  generateRecurrenceInstances,
  getRecurrenceDescription,
  patternToRRule,
  rRuleToPattern,
  type RecurrencePattern,
} from "./recurrence";

const start = new Date("2024-01-01T09:00:00Z"); // a Monday

describe("rule text", () => {
  it("stores a weekly Monday + Wednesday rule as BYDAY=MO,WE and reads days 1 and 3 back", () => {
    const rule = patternToRRule({ frequency: "weekly", interval: 1, weekdays: [1, 3] }, start);
    expect(rule).toBe("DTSTART:20240101T090000Z\nRRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE");
    expect(rRuleToPattern(rule)).toEqual({ frequency: "weekly", interval: 1, weekdays: [1, 3] });
  });

  it.each<[string, RecurrencePattern]>([
    [
      "Sunday and Saturday map to SU and SA",
      { frequency: "weekly", interval: 2, weekdays: [0, 6] },
    ],
    ["monthly day with a count", { frequency: "monthly", interval: 1, monthday: 15, count: 10 }],
    [
      "yearly until a date",
      { frequency: "yearly", interval: 3, until: new Date("2030-05-01T00:00:00Z") },
    ],
  ])("round-trips: %s", (_, pattern) => {
    expect(rRuleToPattern(patternToRRule(pattern, start))).toEqual(pattern);
  });

  it.each(["", "garbage", "RRULE:FREQ=SOMETIMES", "RRULE:FREQ=WEEKLY;BYDAY=XX"])(
    "an unreadable text %j gives no pattern, no occurrences, and Récurrence invalide",
    (text) => {
      expect(rRuleToPattern(text)).toBeUndefined();
      expect(getRecurrenceDescription(text, "fr")).toBe("Récurrence invalide");
      expect(generateRecurrenceInstances(text, start, start, new Date("2025-01-01"))).toEqual([]);
    },
  );
});

describe("getRecurrenceDescription", () => {
  it.each<[RecurrencePattern, string]>([
    [{ frequency: "daily", interval: 1 }, "Quotidien"],
    [{ frequency: "weekly", interval: 1, weekdays: [1, 5] }, "Hebdomadaire le Lun, Ven"],
    [{ frequency: "weekly", interval: 2, weekdays: [3, 0] }, "Tous les 2 semaines le Mer, Dim"],
    [{ frequency: "monthly", interval: 1, monthday: 1 }, "Mensuel le 1er"],
    [
      { frequency: "monthly", interval: 4, monthday: 12, count: 6 },
      "Tous les 4 mois le 12, 6 fois",
    ],
    [
      { frequency: "yearly", interval: 1, until: new Date(2026, 6, 14) },
      "Annuel, jusqu'au 14/07/2026",
    ],
    [{ frequency: "daily", interval: 3 }, "Tous les 3 jours"],
  ])("%j → %s", (pattern, text) => {
    expect(getRecurrenceDescription(pattern, "fr")).toBe(text);
    expect(getRecurrenceDescription(patternToRRule(pattern, start), "fr")).toBe(text);
  });
});

describe("generateRecurrenceInstances", () => {
  it("lists occurrences from the rule's own start within the range, up to the maximum", () => {
    const rule = patternToRRule({ frequency: "weekly", interval: 1, weekdays: [1, 3] }, start);
    const from = new Date("2024-01-08T00:00:00Z");
    const to = new Date("2024-01-17T09:00:00Z");
    expect(
      generateRecurrenceInstances(rule, new Date(), from, to).map((d) => d.toISOString()),
    ).toEqual([
      "2024-01-08T09:00:00.000Z",
      "2024-01-10T09:00:00.000Z",
      "2024-01-15T09:00:00.000Z",
      "2024-01-17T09:00:00.000Z",
    ]);
    const daily = patternToRRule({ frequency: "daily", interval: 1 }, start);
    expect(
      generateRecurrenceInstances(daily, start, start, new Date("2030-01-01"), 5),
    ).toHaveLength(5);
  });
});
