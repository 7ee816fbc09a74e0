// Record mapping at the backend boundary: what leaves the client and what comes back.
import { describe, expect, it } from "vitest";
import {
  prepareForSupabase,
  removeLocalFields,
  serializeDates,
  transformSupabaseNote,
  transformSupabaseTask,
} from "./mapping";

const when = new Date("2024-03-05T10:20:30.000Z");

describe("serializeDates", () => {
  it.each([
    [
      "a top-level date becomes ISO text",
      { due_date: when },
      { due_date: "2024-03-05T10:20:30.000Z" },
    ],
    [
      "an undefined optional field is sent as null",
      { description: undefined },
      { description: null },
    ],
    ["null stays null", { parent_task_id: null }, { parent_task_id: null }],
    [
      "plain values are unchanged",
      { title: "A", version: 2, all_day: false, tags: ["x"] },
      { title: "A", version: 2, all_day: false, tags: ["x"] },
    ],
    ["a missing field stays missing", {}, {}],
  ])("%s", (_case, input, expected) => {
    expect(serializeDates(input)).toStrictEqual(expected);
  });

  it("leaves dates nested in objects and lists alone", () => {
    const blocks = { blocks: [{ at: when }], version: 1 };
    const out = serializeDates({ content_blocks: blocks, list: [when] });
    expect(out.content_blocks).toBe(blocks);
    expect((out.list as Date[])[0]).toBe(when);
  });
});

describe("prepareForSupabase", () => {
  it("drops synced and serialises dates without touching the input", () => {
    const task = { id: "t", synced: false, created_at: when, description: undefined };
    expect(prepareForSupabase(task)).toStrictEqual({
      id: "t",
      created_at: when.toISOString(),
      description: null,
    });
    expect(removeLocalFields(task)).not.toHaveProperty("synced");
    expect(task.synced).toBe(false);
  });
});

describe("transformSupabaseTask", () => {
  it("turns backend text into dates, drops empty optional dates and defaults lists", () => {
    const task = transformSupabaseTask({
      id: "t",
      title: "T",
      created_at: "2024-03-05T10:20:30+00:00",
      updated_at: "2024-03-06T10:20:30+00:00",
      due_date: "2024-04-01T00:00:00+00:00",
      start_time: null,
      end_time: null,
      deleted_at: null,
      completed_at: null,
      recurrence_end_date: null,
      recurrence_exceptions: null,
    });
    expect(task.synced).toBe(true);
    expect(task.created_at).toEqual(when);
    expect(task.due_date).toEqual(new Date("2024-04-01T00:00:00Z"));
    for (const field of [
      "start_time",
      "end_time",
      "deleted_at",
      "completed_at",
      "recurrence_end_date",
    ]) {
      expect(task).not.toHaveProperty(field);
    }
    expect(task.recurrence_exceptions).toEqual([]);
  });

  it("keeps given recurrence exceptions", () => {
    const task = transformSupabaseTask({ id: "t", recurrence_exceptions: ["2024-01-02"] });
    expect(task.recurrence_exceptions).toEqual(["2024-01-02"]);
  });
});

describe("transformSupabaseNote", () => {
  it("converts its dates and leaves the block document as received", () => {
    const blocks = { blocks: [{ id: "b" }], version: 1 };
    const note = transformSupabaseNote({
      id: "n",
      created_at: when.toISOString(),
      updated_at: when.toISOString(),
      deleted_at: "2024-03-07T00:00:00Z",
      content_blocks: blocks,
    });
    expect(note).toMatchObject({ synced: true, created_at: when, updated_at: when });
    expect(note.deleted_at).toEqual(new Date("2024-03-07T00:00:00Z"));
    expect(note.content_blocks).toBe(blocks);
    expect(transformSupabaseNote({ id: "n", deleted_at: null })).not.toHaveProperty("deleted_at");
  });
});
