// Storing a pulled page in write chunks keeps the merge rule for every row, whichever chunk it is in.
import { afterEach, describe, expect, it } from "vitest";
import { db } from "./db";
import { MERGE_CHUNK, mergeRows } from "./pull";
import { folderKind } from "./entities/folder";
import type { Folder } from "./records";

afterEach(() => db.folders.clear());

const at = new Date("2024-01-01T00:00:00Z");
const folder = (i: number, extra: Partial<Folder> = {}): Folder => ({
  id: `f${String(i).padStart(5, "0")}`,
  user_id: "me",
  name: `folder ${i}`,
  version: 2,
  created_at: at,
  updated_at: at,
  synced: true,
  ...extra,
});

describe("mergeRows", () => {
  it.each([1, MERGE_CHUNK, MERGE_CHUNK * 2 + 3])(
    "stores %i rows across chunks, never over an unsent change or a queued delete",
    async (count) => {
      const kept = folder(count - 1, { name: "unsent", version: 1, synced: false });
      await db.folders.put(kept);
      const deleted = folder(Math.floor(count / 2));
      const rows = Array.from({ length: count }, (_, i) => folder(i));
      const skipped = new Set([kept.id, deleted.id]);

      const stored = await mergeRows(folderKind, rows, new Set([deleted.id]));

      expect(stored).toBe(count - skipped.size);
      expect(await db.folders.get(kept.id)).toMatchObject({ name: "unsent", synced: false });
      const names = (await db.folders.toArray()).filter((f) => !skipped.has(f.id));
      expect(names).toHaveLength(count - skipped.size);
    },
  );
});
