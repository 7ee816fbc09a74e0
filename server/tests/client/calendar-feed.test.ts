// The calendar subscription feed: an address made through rpc/ serves the owner's dated tasks and
// time blocks as iCalendar to a plain GET with no session; another account's address never shows
// them; a wrong secret, a new address and a revocation all leave the old address answering 404;
// the secrets' table stays closed to every client.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import ICAL from "ical.js";
import { signedInUser, url } from "../../../tests/support/project";

type User = Awaited<ReturnType<typeof signedInUser>>;
let alice: User;
let bob: User;

beforeAll(async () => {
  [alice, bob] = await Promise.all([signedInUser("feed-alice"), signedInUser("feed-bob")]);
});

async function newAddress(user: User, zone = "Europe/Paris"): Promise<string> {
  const { data, error } = await user.client.rpc("create_calendar_feed", { p_time_zone: zone });
  if (error) throw error;
  return `${url}/feeds/calendar/${data as string}.ics`;
}

async function uids(address: string): Promise<string[]> {
  const res = await fetch(address);
  expect(res.status).toBe(200);
  expect(res.headers.get("content-type")).toMatch(/^text\/calendar/);
  const calendar = new ICAL.Component(ICAL.parse(await res.text()));
  return calendar
    .getAllSubcomponents("vevent")
    .map((v) => String(v.getFirstPropertyValue("uid")))
    .sort();
}

describe("calendar feed", () => {
  it("serves the owner's dated tasks and live blocks, with rules, dates in the feed's zone", async () => {
    const [task, allDay, undated, block, gone] = [1, 2, 3, 4, 5].map(() => randomUUID());
    const tasks = await alice.client.from("tasks").insert(
      [
        {
          id: task,
          title: "Réunion; équipe",
          status: "todo",
          priority: "high",
          due_date: "2026-03-23T08:00:00Z",
          start_time: "2026-03-23T08:00:00Z",
          end_time: "2026-03-23T09:00:00Z",
          recurrence_rule: "DTSTART:20260323T080000Z\nRRULE:FREQ=WEEKLY;BYDAY=MO",
        },
        // Midnight in Paris is the evening before in UTC: the feed writes the Paris day.
        { id: allDay, title: "Congés", due_date: "2026-03-30T22:00:00Z", all_day: true },
        { id: undated, title: "Sans date" },
      ].map((row) => ({ status: "todo", priority: "medium", ...row })),
    );
    expect(tasks.error).toBeNull();
    const blocks = await alice.client.from("timeblocks").insert([
      {
        id: block,
        title: "Deep Work",
        start_time: "2026-03-24T13:00:00Z",
        end_time: "2026-03-24T15:00:00Z",
        deleted_at: null,
      },
      {
        id: gone,
        title: "Old",
        start_time: "2026-03-24T13:00:00Z",
        end_time: "2026-03-24T14:00:00Z",
        deleted_at: "2026-03-01T00:00:00Z",
      },
    ]);
    expect(blocks.error).toBeNull();

    const address = await newAddress(alice);
    const text = await (await fetch(address)).text();
    const events = new ICAL.Component(ICAL.parse(text)).getAllSubcomponents("vevent");
    const byUid = new Map(events.map((v) => [String(v.getFirstPropertyValue("uid")), v]));
    expect([...byUid.keys()].sort()).toEqual(
      [task, allDay, block].map((id) => `${id}@orvanta.app`).sort(),
    );
    const meeting = byUid.get(`${task}@orvanta.app`)!;
    expect(meeting.getFirstPropertyValue("summary")).toBe("Réunion; équipe");
    expect(String(meeting.getFirstPropertyValue("rrule"))).toBe("FREQ=WEEKLY;BYDAY=MO");
    expect(meeting.getFirstPropertyValue("priority")).toBe(3);
    expect(String(byUid.get(`${allDay}@orvanta.app`)!.getFirstPropertyValue("dtstart"))).toBe(
      "2026-03-31",
    );
    expect(text).toContain("X-WR-TIMEZONE:Europe/Paris\r\n");
  });

  it("never shows one account's events at another's address, and opens nothing without the secret", async () => {
    const mine = await newAddress(alice);
    const theirs = await newAddress(bob);
    const aliceUids = await uids(mine);
    expect(aliceUids.length).toBeGreaterThan(0);
    const bobUids = await uids(theirs);
    expect(bobUids.filter((uid) => aliceUids.includes(uid))).toEqual([]);

    // Alice's feed id with Bob's secret, a made-up secret, and malformed addresses.
    const [aliceId] = mine.split("/").pop()!.split(".");
    const bobSecret = theirs.split("/").pop()!.split(".")[1];
    for (const wrong of [
      `${url}/feeds/calendar/${aliceId}.${bobSecret}.ics`,
      `${url}/feeds/calendar/${aliceId}.${"0".repeat(64)}.ics`,
      `${url}/feeds/calendar/${aliceId}.ics`,
      `${url}/feeds/calendar/'; select 1; --.ics`,
    ]) {
      expect((await fetch(wrong)).status).toBe(404);
    }
    expect((await fetch(mine, { method: "POST" })).status).toBe(405);

    for (const user of [alice, bob]) {
      const peek = await user.client.from("calendar_feeds").select("*");
      expect(peek.data ?? []).toEqual([]);
    }
  });

  it("answers 404 at the old address once a new one is made or the address is revoked", async () => {
    const first = await newAddress(alice);
    const second = await newAddress(alice);
    expect((await fetch(first)).status).toBe(404);
    expect((await fetch(second)).status).toBe(200);
    expect((await alice.client.rpc("calendar_feed_created_at")).data).not.toBeNull();
    expect((await alice.client.rpc("revoke_calendar_feed")).data).toBe(true);
    expect((await fetch(second)).status).toBe(404);
    expect((await alice.client.rpc("calendar_feed_created_at")).data).toBeNull();
  });

  it("refuses an unknown time zone and an anonymous caller", async () => {
    const bad = await alice.client.rpc("create_calendar_feed", { p_time_zone: "Mars/Olympus" });
    expect(bad.error).not.toBeNull();
    const { anonClient } = await import("../../../tests/support/project");
    const anon = await anonClient().rpc("create_calendar_feed", { p_time_zone: "UTC" });
    expect(anon.error).not.toBeNull();
  });
});
