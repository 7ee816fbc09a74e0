// The write-path variants against a stand-in backend: what is stored locally, what is published,
// and when a sync entry is appended (offline, refused, or always for the queue-and-replay variant).
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { db } from "./db";
import { RemoteError } from "./remote";
import {
  writeLocalFirst,
  writeManyLocalFirst,
  writeLocalThenFlag,
  writeQueueAndReplay,
  writeRemoteFirst,
  type BatchMirrorTarget,
  type MirrorTarget,
} from "./writePath";
import type { Folder, SyncOperation } from "./records";

const at = new Date("2024-01-01T00:00:00Z");
const folder = (extra: Partial<Folder> = {}): Folder => ({
  id: "f",
  user_id: "u",
  name: "Mine",
  version: 1,
  created_at: at,
  updated_at: at,
  synced: false,
  ...extra,
});

let online = true;
let published: Folder[];
function target(push: (record: Folder, op: SyncOperation) => Promise<Folder | void>) {
  return {
    entityType: "folder",
    table: db.folders,
    push: vi.fn(push),
    publish: (record: Folder) => void published.push(record),
  } satisfies MirrorTarget<Folder>;
}
const accept = async () => undefined;
const refuse = async () => {
  throw new Error("refused");
};
const entries = () => db.syncQueue.toArray();

beforeEach(async () => {
  online = true;
  published = [];
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  await Promise.all([db.folders.clear(), db.syncQueue.clear()]);
});
afterEach(() => vi.restoreAllMocks());

describe("writeRemoteFirst", () => {
  it("stores the read-back row when the backend returns one", async () => {
    const row = folder({ name: "From backend", synced: true });
    const stored = await writeRemoteFirst(
      target(async () => row),
      folder(),
      "create",
    );
    expect(stored).toEqual(row);
    expect(await db.folders.get("f")).toEqual(row);
    expect(published).toEqual([row]);
    expect(await entries()).toEqual([]);
  });

  it.each([
    ["offline", false, accept],
    ["refused", true, refuse],
  ])("%s: stores the record unsynced and queues it", async (_case, isOnline, push) => {
    online = isOnline;
    const t = target(push);
    await writeRemoteFirst(t, folder(), "update");
    expect(await db.folders.get("f")).toMatchObject({ synced: false });
    expect(await entries()).toMatchObject([
      {
        entity_type: "folder",
        entity_id: "f",
        operation: "update",
        retry_count: 0,
        data: { name: "Mine", synced: false },
      },
    ]);
    expect(t.push).toHaveBeenCalledTimes(isOnline ? 1 : 0);
  });
});

describe("writeLocalFirst", () => {
  it("is visible before the backend answers, then takes the read-back", async () => {
    let answer!: (row: Folder) => void;
    const t = target(() => new Promise<Folder>((resolve) => (answer = resolve)));
    await writeLocalFirst(t, folder(), "create");
    expect(await db.folders.get("f")).toMatchObject({ synced: false });
    answer(folder({ synced: true }));
    await vi.waitFor(async () => expect(await db.folders.get("f")).toMatchObject({ synced: true }));
  });

  it("keeps a newer local version over a late read-back unless told otherwise", async () => {
    for (const keepNewerLocal of [true, false]) {
      await db.folders.clear();
      const t = target(async () => {
        await db.folders.put(folder({ version: 3, name: "typed meanwhile" }));
        return folder({ version: 2, name: "backend", synced: true });
      });
      await writeLocalFirst(t, folder({ version: 2 }), "update", { wait: true, keepNewerLocal });
      expect((await db.folders.get("f"))!.name).toBe(
        keepNewerLocal ? "typed meanwhile" : "backend",
      );
    }
  });

  it("queues a refused write, and rethrows it only when waited for", async () => {
    await writeLocalFirst(target(refuse), folder(), "create");
    await vi.waitFor(async () => expect(await entries()).toHaveLength(1));
    await expect(
      writeLocalFirst(target(refuse), folder(), "update", { wait: true }),
    ).rejects.toThrow("refused");
    expect((await entries()).map((e) => e.operation)).toEqual(["create", "update"]);
    expect(await db.folders.get("f")).toMatchObject({ synced: false });
  });
});

describe("writeManyLocalFirst", () => {
  const two = () => [folder({ id: "a" }), folder({ id: "b" })];
  const backend = (record: Folder) => ({ ...record, name: `${record.id} stored`, synced: true });
  function batchTarget(pushMany: (records: Folder[]) => Promise<Folder[]>) {
    const publishedMany: string[][] = [];
    const t = {
      ...target(async (record) => backend(record)),
      pushMany: vi.fn(pushMany),
      publishMany: (records: Folder[]) => void publishedMany.push(records.map((r) => r.name)),
    } satisfies BatchMirrorTarget<Folder>;
    return { t, publishedMany };
  }

  it("publishes the records, then the read-backs of one request, each in one step", async () => {
    const { t, publishedMany } = batchTarget(async (records) => records.map(backend));
    await writeManyLocalFirst(t, two(), "update", { wait: true });
    expect(t.pushMany).toHaveBeenCalledTimes(1);
    expect(t.push).not.toHaveBeenCalled();
    expect(publishedMany).toEqual([
      ["Mine", "Mine"],
      ["a stored", "b stored"],
    ]);
    expect((await db.folders.toArray()).map((f) => f.name)).toEqual(["a stored", "b stored"]);
  });

  it("sends each on its own when one was stale, and queues all when the request failed", async () => {
    const stale = batchTarget(async () => {
      throw new RemoteError(409, "40001", "stale");
    });
    await writeManyLocalFirst(stale.t, two(), "update", { wait: true });
    expect(stale.t.push).toHaveBeenCalledTimes(2);
    expect(await entries()).toEqual([]);

    const down = batchTarget(refuse);
    await expect(writeManyLocalFirst(down.t, two(), "update", { wait: true })).rejects.toThrow(
      "refused",
    );
    expect((await entries()).map((e) => e.entity_id)).toEqual(["a", "b"]);
    expect(await db.folders.toArray()).toMatchObject([{ synced: false }, { synced: false }]);
  });
});

describe("writeQueueAndReplay", () => {
  it("queues always and runs the replay, whose failure stays its own", async () => {
    const replay = vi.fn(async () => {
      throw new Error("replay down");
    });
    await writeQueueAndReplay(target(accept), folder(), "create", replay);
    expect(replay).toHaveBeenCalledOnce();
    expect(await entries()).toHaveLength(1);
  });
});

describe("writeLocalThenFlag", () => {
  it("sets synced after an accepted write and queues the given data otherwise", async () => {
    await writeLocalThenFlag(target(accept), folder(), "update");
    expect(await db.folders.get("f")).toMatchObject({ synced: true });
    expect(published.at(-1)).toMatchObject({ synced: true });

    online = false;
    await writeLocalThenFlag(target(accept), folder({ deleted_at: at }), "delete", {
      queueData: { id: "f", deleted_at: at },
    });
    expect(await db.folders.get("f")).toMatchObject({ synced: false, deleted_at: at });
    expect((await entries())[0].data).toEqual({ id: "f", deleted_at: at });
  });
});
