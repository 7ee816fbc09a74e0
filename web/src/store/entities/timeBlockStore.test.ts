// The time block store against the in-memory local database, offline: writes are kept locally and
// queued, bad spans and unknown blocks are refused, and the overlap rule as a table.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { TimeBlock } from "../tables";

const user = vi.hoisted(() => ({ current: { id: "user-1" } as { id: string } | null }));
vi.mock("../supabase", () => ({
  getCurrentUser: vi.fn(async () => user.current),
  getSupabase: () => {
    throw new Error("offline tests never reach the backend");
  },
}));

const { db } = await import("../db");
const { useTimeBlockStore, spansOverlap } = await import("./timeBlockStore");
const store = () => useTimeBlockStore.getState();
const at = (hhmm: string) => new Date(`2026-03-10T${hhmm}:00`);

const block = (
  id: string,
  from: string,
  to: string,
  extra: Partial<TimeBlock> = {},
): TimeBlock => ({
  id,
  user_id: "user-1",
  title: id,
  start_time: at(from),
  end_time: at(to),
  color: "#3b82f6",
  is_locked: false,
  is_recurring: false,
  version: 1,
  created_at: at("08:00"),
  updated_at: at("08:00"),
  synced: true,
  ...extra,
});

beforeEach(async () => {
  user.current = { id: "user-1" };
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
  await Promise.all([db.time_blocks.clear(), db.syncQueue.clear()]);
  await db.time_blocks.bulkPut([
    block("morning", "10:00", "11:00"),
    block("gone", "10:00", "11:00", { deleted_at: at("09:00") }),
    block("other-user", "10:00", "11:00", { user_id: "user-2" }),
  ]);
  await store().fetchTimeBlocks();
});

describe("spansOverlap and detectConflicts", () => {
  it.each([
    ["11:00", "12:00", false], // touches the end
    ["09:00", "10:00", false], // touches the start
    ["10:30", "11:30", true], // starts inside
    ["09:30", "10:30", true], // ends inside
    ["09:00", "12:00", true], // covers it
    ["10:15", "10:45", true], // inside it
  ])("a span %s–%s against 10:00–11:00 overlaps: %s", (from, to, expected) => {
    expect(spansOverlap(at(from), at(to), { start: at("10:00"), end: at("11:00") })).toBe(expected);
    expect(
      store()
        .detectConflicts(at(from), at(to))
        .map((b) => b.id),
    ).toEqual(expected ? ["morning"] : []);
  });

  it("leaves out the edited block itself, deleted blocks and other accounts' blocks", () => {
    expect(store().detectConflicts(at("10:00"), at("11:00"), "morning")).toEqual([]);
  });
});

describe("writes", () => {
  it("keeps an offline create, update and delete locally and queues each", async () => {
    const created = await store().addTimeBlock({
      title: "Focus",
      start_time: at("14:00"),
      end_time: at("15:00"),
    });
    expect(created).toMatchObject({ color: "#3b82f6", version: 1, synced: false });
    await store().updateTimeBlock(created.id, { end_time: at("16:00") });
    expect(await db.time_blocks.get(created.id)).toMatchObject({ version: 2, synced: false });
    await store().deleteTimeBlock(created.id);
    expect((await db.time_blocks.get(created.id))!.deleted_at).toBeInstanceOf(Date);
    expect(store().timeblocks.map((b) => b.id)).toEqual(["morning"]);
    const queued = await db.syncQueue.toArray();
    expect(queued.map((e) => [e.entity_type, e.operation])).toEqual([
      ["timeblock", "create"],
      ["timeblock", "update"],
      ["timeblock", "delete"],
    ]);
  });

  it("refuses an end before the start, an unknown block and a signed-out caller, writing nothing", async () => {
    await expect(
      store().addTimeBlock({ title: "Bad", start_time: at("15:00"), end_time: at("14:00") }),
    ).rejects.toThrow("End time must be after start time");
    await expect(store().updateTimeBlock("morning", { end_time: at("09:00") })).rejects.toThrow(
      "End time must be after start time",
    );
    await expect(store().updateTimeBlock("nope", { title: "x" })).rejects.toThrow(
      "TimeBlock not found",
    );
    user.current = null;
    await expect(
      store().addTimeBlock({ title: "x", start_time: at("14:00"), end_time: at("15:00") }),
    ).rejects.toThrow("User not authenticated");
    expect(await db.syncQueue.count()).toBe(0);
    expect((await db.time_blocks.get("morning"))!.end_time).toEqual(at("11:00"));
  });

  it("reads blocks by start within a range, both ends included", () => {
    expect(
      store()
        .getTimeBlocksByDateRange(at("10:00"), at("10:00"))
        .map((b) => b.id),
    ).toEqual(["morning"]);
    expect(store().getTimeBlocksByDateRange(at("10:01"), at("12:00"))).toEqual([]);
  });
});
