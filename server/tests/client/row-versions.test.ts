// Row versions of tasks, notes, folders, time blocks, boards and board columns: every update raises `version` whatever the client
// sends, a write based on an older version is refused as stale (409) and changes nothing, and
// an update never leaves `base_version` stored. Another account can neither write nor probe the row.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { signedInUser } from "../../../tests/support/project";

type User = Awaited<ReturnType<typeof signedInUser>>;
let alice: User;
let bob: User;

beforeAll(async () => {
  [alice, bob] = await Promise.all([signedInUser("alice"), signedInUser("bob")]);
});

const rows: Record<string, (owner: User) => Record<string, unknown>> = {
  tasks: (owner) => ({ user_id: owner.id, title: "t", status: "todo", priority: "low" }),
  notes: (owner) => ({ user_id: owner.id, title: "n", content: "x" }),
  folders: (owner) => ({ user_id: owner.id, name: "f" }),
  timeblocks: (owner) => ({
    user_id: owner.id,
    title: "b",
    start_time: "2026-03-10T09:00:00Z",
    end_time: "2026-03-10T10:00:00Z",
  }),
  boards: (owner) => ({ user_id: owner.id, title: "b" }),
  board_columns: (owner) => ({ user_id: owner.id, board_id: randomUUID(), title: "c" }),
};
const readView: Record<string, string> = {
  tasks: "tasks_decrypted",
  notes: "notes_decrypted",
  folders: "folders",
  timeblocks: "timeblocks",
  boards: "boards",
  board_columns: "board_columns",
};

describe.each(Object.keys(rows))("%s", (table) => {
  it("raises the version on every update and refuses a stale one", async () => {
    const db = alice.client;
    const id = randomUUID();
    const version = async () =>
      (await db.from(readView[table]).select("version").eq("id", id).single()).data?.version;
    expect(
      (await db.from(table).insert({ ...rows[table](alice), id, version: 7 })).error,
    ).toBeNull();
    expect(await version()).toBe(7);

    // A client's own version is not what the row keeps.
    await db.from(table).update({ version: 1 }).eq("id", id);
    expect(await version()).toBe(8);
    const current = await db.from(table).upsert({ ...rows[table](alice), id, base_version: 8 });
    expect(current.error).toBeNull();
    expect(await version()).toBe(9);

    const stale = await db.from(table).upsert({ ...rows[table](alice), id, base_version: 8 });
    expect(stale.status).toBe(409);
    expect(stale.error?.code).toBe("40001");
    expect(await version()).toBe(9);

    const stored = await db.from(table).select("base_version").eq("id", id).single();
    expect(stored.data).toEqual({ base_version: null });

    const foreign = await bob.client
      .from(table)
      .update({ base_version: 9 })
      .eq("id", id)
      .select("id");
    expect(foreign.data).toEqual([]);
    expect(await version()).toBe(9);
  });
});
