// The local database: its 35 tables at version 18, upgrades from older versions, and the selections
// the stores rely on.
import { afterEach, describe, expect, it } from "vitest";
import Dexie from "dexie";
import { OrvantaDB } from "./db";
import { SCHEMA_VERSION, schemaAt } from "./schema";
import { READ_CHUNK, recordsOf } from "./account";

const opened: Dexie[] = [];
afterEach(async () => {
  for (const database of opened.splice(0)) {
    database.close();
    await Dexie.delete(database.name);
  }
});

function freshName() {
  return `OrvantaDB-test-${crypto.randomUUID()}`;
}

describe("OrvantaDB", () => {
  it("opens at version 18 with the 35 tables", async () => {
    const database = new OrvantaDB(freshName());
    opened.push(database);
    await database.open();
    expect(database.verno).toBe(18);
    expect(SCHEMA_VERSION).toBe(18);
    expect(database.tables).toHaveLength(35);
    expect(database.tasks.schema.indexes.map((i) => i.name)).toEqual(
      expect.arrayContaining([
        "due_date",
        "board_position",
        "[user_id+status]",
        "[board_id+column_id]",
      ]),
    );
    expect(database.syncQueue.schema.primKey.auto).toBe(true);
  });

  it("upgrades a version-1 database to 18 keeping its records", async () => {
    const name = freshName();
    // The version-1 layout as it shipped, written out here on purpose (not derived from schema.ts).
    const v1 = new Dexie(name);
    v1.version(1).stores({
      tasks: "id, user_id, status, priority, parent_task_id, created_at, updated_at, synced",
      notes: "id, user_id, created_at, updated_at, synced",
      syncQueue: "++id, entity_type, entity_id, timestamp",
      ai_cache: "++id, prompt_hash, created_at, expires_at",
    });
    const created = new Date("2023-01-01T00:00:00Z");
    const task = {
      id: "t1",
      user_id: "u",
      title: "Old",
      status: "todo",
      priority: "low",
      created_at: created,
      updated_at: created,
      synced: false,
      version: 1,
    };
    const note = {
      id: "n1",
      user_id: "u",
      title: "N",
      content: "x",
      created_at: created,
      updated_at: created,
      synced: true,
      version: 3,
    };
    await v1.table("tasks").add(task);
    await v1.table("notes").add(note);
    await v1.table("syncQueue").add({
      entity_type: "task",
      entity_id: "t1",
      operation: "create",
      data: task,
      timestamp: created,
      retry_count: 0,
    });
    await v1.table("ai_cache").add({ prompt_hash: "h", created_at: created, expires_at: created });
    v1.close();

    const database = new OrvantaDB(name);
    opened.push(database);
    await database.open();
    expect(database.verno).toBe(18);
    expect(database.tables.map((t) => t.name).sort()).toEqual(Object.keys(schemaAt(18)).sort());
    expect(await database.tasks.get("t1")).toEqual(task);
    expect(await database.notes.get("n1")).toEqual(note);
    expect(await database.syncQueue.toArray()).toMatchObject([
      { id: 1, entity_id: "t1", retry_count: 0 },
    ]);
    expect(await database.ai_cache.count()).toBe(1);
    // Indexes added by later versions answer over the old records.
    expect(
      await database.syncQueue.where("[entity_type+operation]").equals(["task", "create"]).count(),
    ).toBe(1);
    expect(await database.tasks.where("[user_id+status]").equals(["u", "todo"]).count()).toBe(1);
    const at = new Date();
    await database.tags.add({
      id: "g",
      user_id: "u",
      name: "tag",
      color: "#3b82f6",
      is_favorite: false,
      usage_count: 0,
      version: 1,
      created_at: at,
      updated_at: at,
      synced: true,
    });
    expect(await database.tags.count()).toBe(1);
  });

  it("finds one link per pair and unsynced records by their flag", async () => {
    const database = new OrvantaDB(freshName());
    opened.push(database);
    const at = new Date();
    await database.task_folders.bulkAdd([
      { task_id: "t1", folder_id: "f1", created_at: at },
      { task_id: "t1", folder_id: "f2", created_at: at },
      { task_id: "t2", folder_id: "f1", created_at: at },
    ]);
    const pair = await database.task_folders
      .where("[task_id+folder_id]")
      .equals(["t1", "f2"])
      .toArray();
    expect(pair).toMatchObject([{ id: 2, task_id: "t1", folder_id: "f2" }]);

    const base = { user_id: "u", name: "F", version: 1, created_at: at, updated_at: at };
    await database.folders.bulkAdd([
      { ...base, id: "a", synced: false },
      { ...base, id: "b", synced: true },
    ]);
    const unsynced = await database.folders.filter((f) => f.synced === false).toArray();
    expect(unsynced.map((f) => f.id)).toEqual(["a"]);
  });

  it.each([0, 1, READ_CHUNK - 1, READ_CHUNK, READ_CHUNK * 2 + 3])(
    "reads every one of %i records of an account across read chunks, and none of another",
    async (count) => {
      const database = new OrvantaDB(freshName());
      opened.push(database);
      const at = new Date();
      const folder = (id: string, user_id: string) => ({
        id,
        user_id,
        name: id,
        version: 1,
        created_at: at,
        updated_at: at,
        synced: true,
      });
      const ids = Array.from({ length: count }, (_, i) => `m${String(i).padStart(5, "0")}`);
      await database.folders.bulkAdd([
        ...ids.map((id) => folder(id, "me")),
        ...ids.map((id) => folder(`${id}-other`, "other")),
      ]);
      const mine = await recordsOf(database.folders, "me");
      expect(mine.map((f) => f.id)).toEqual(ids);
    },
  );
});
