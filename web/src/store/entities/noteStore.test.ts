// The note store against the in-memory local database: the block document's stored shape, an add
// with a known id, the queued offline writes, the read-back that must not undo a later local edit,
// and the audit and embedding hooks that follow an accepted push.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../records";

const outcalls = vi.hoisted(() => ({ audit: [] as unknown[], embed: [] as string[] }));
const pushes = vi.hoisted(() => ({ next: [] as ((record: unknown) => Promise<unknown>)[] }));
vi.mock("../supabase", () => ({
  getCurrentUser: vi.fn(async () => ({ id: "user-1" })),
  getSupabase: () => {
    throw new Error("these tests never reach the backend");
  },
}));
vi.mock("./outcalls", () => ({
  auditService: { logMany: (entries: unknown[]) => void outcalls.audit.push(...entries) },
  triggerEmbeddingGeneration: (_: string, id: string) => void outcalls.embed.push(id),
}));
vi.mock("../push", () => ({
  pushOne: (_kind: unknown, _operation: unknown, { record }: { record: unknown }) => {
    const answer = pushes.next.shift();
    if (!answer) throw new Error("unexpected push");
    return answer(record);
  },
}));

const { db } = await import("../db");
const { useNoteStore } = await import("./noteStore");
const { noteKind } = await import("./note");
const store = () => useNoteStore.getState();
const online = (on: boolean) => vi.spyOn(navigator, "onLine", "get").mockReturnValue(on);

const at = new Date("2024-03-01T10:00:00Z");
function note(id: string, extra: Partial<Note> = {}): Note {
  return {
    id,
    user_id: "user-1",
    title: id,
    content: "",
    content_format: "blocks",
    version: 1,
    created_at: at,
    updated_at: at,
    synced: true,
    ...extra,
  };
}

const paragraph = { id: "b1", type: "paragraph", props: {}, content: [], children: [] };

beforeEach(async () => {
  online(false);
  outcalls.audit.length = 0;
  outcalls.embed.length = 0;
  pushes.next.length = 0;
  await Promise.all([db.notes.clear(), db.syncQueue.clear(), db.note_folders.clear()]);
  useNoteStore.setState({ notes: [], loading: false, error: null });
});

describe("offline writes", () => {
  it("creates with the document wrapped and format blocks, edits, deletes, each queued", async () => {
    const id = await store().addNote({
      title: "Idées",
      content: "# Idées",
      content_format: "markdown",
      content_blocks: [paragraph],
    });
    expect(await db.notes.get(id)).toMatchObject({
      version: 1,
      synced: false,
      content_format: "blocks",
      content_blocks: { blocks: [paragraph], version: 1 },
    });

    const wrapped = { blocks: [paragraph, { ...paragraph, id: "b2" }], version: 1 as const };
    await store().updateNote(id, { content_blocks: wrapped, content: "deux" });
    expect(await db.notes.get(id)).toMatchObject({ version: 2, content_blocks: wrapped });

    await store().deleteNote(id);
    const stored = await db.notes.get(id);
    expect(stored!.deleted_at).toBeInstanceOf(Date);
    expect(store().notes).toEqual([]);
    const entries = await db.syncQueue.toArray();
    expect(entries.map((e) => e.operation)).toEqual(["create", "update", "delete"]);
    expect(entries[2].data).toEqual({ id, deleted_at: stored!.deleted_at });
  });

  it("adding with the id of a stored note updates it to version 2", async () => {
    await db.notes.put(note("n", { template_type: "meeting" }));
    await store().addNote({ id: "n", title: "Renommée", content: "texte" });
    expect(await db.notes.get("n")).toMatchObject({ title: "Renommée", version: 2 });
    expect(await db.notes.count()).toBe(1);
  });

  it("refreshNote shows the local copy, and answers null for an unknown id", async () => {
    await db.notes.put(note("n", { title: "Locale" }));
    expect(await store().refreshNote("n")).toMatchObject({ title: "Locale" });
    expect(store().notes.map((n) => n.title)).toEqual(["Locale"]);
    expect(await store().refreshNote("absent")).toBeNull();
  });

  it("updating or deleting an unknown note", async () => {
    await expect(store().updateNote("absent", { title: "x" })).rejects.toThrow("Note not found");
    await store().deleteNote("absent");
    expect(await db.syncQueue.count()).toBe(0);
  });
});

describe("online read-back", () => {
  it("a read-back of an older version never replaces a later local edit", async () => {
    online(true);
    await db.notes.put(note("n", { remote_version: 1 }));
    let answer!: () => void;
    pushes.next.push(
      (record) =>
        new Promise((resolve) => {
          answer = () => resolve({ ...(record as Note), synced: true });
        }),
    );
    const first = store().updateNote("n", { content: "premier" }, true);
    await vi.waitFor(() => expect(pushes.next).toHaveLength(0)); // the first push is on its way
    online(false);
    await store().updateNote("n", { content: "second" });
    answer();
    await first;
    expect(await db.notes.get("n")).toMatchObject({ version: 3, content: "second", synced: false });
  });

  it("a read-back of the version sent is stored as synced", async () => {
    online(true);
    await db.notes.put(note("n", { remote_version: 1 }));
    pushes.next.push(async (record) => ({
      ...(record as Note),
      title: "du serveur",
      synced: true,
    }));
    await store().updateNote("n", { content: "texte" }, true);
    expect(await db.notes.get("n")).toMatchObject({
      version: 2,
      title: "du serveur",
      synced: true,
    });
    expect(store().notes[0].title).toBe("du serveur");
  });

  it("a failed push keeps the local write and queues it; with wait the failure is rethrown", async () => {
    online(true);
    pushes.next.push(async () => {
      throw new Error("413 Payload Too Large");
    });
    await expect(
      store().addNote({ title: "Longue", content: "x" }, undefined, true),
    ).rejects.toThrow("413");
    const [local] = await db.notes.toArray();
    expect(local).toMatchObject({ title: "Longue", synced: false });
    expect((await db.syncQueue.toArray()).map((e) => e.operation)).toEqual(["create"]);
  });
});

describe("after an accepted push", () => {
  it.each([
    ["create", {}, true],
    ["update", { title: "avant" }, true],
    ["update", { content: "avant" }, true],
    ["update", { template_type: "blank" }, false],
    ["delete", {}, false],
  ] as const)("%s changing %j requests an embedding: %s", async (operation, base, embeds) => {
    const sent = note("n", { content: "après", unsynced_base: base });
    await noteKind.afterPush!([sent], operation);
    expect(outcalls.embed).toEqual(embeds ? ["n"] : []);
    expect(outcalls.audit).toMatchObject([
      { action: operation, entity_type: "note", entity_id: "n" },
    ]);
  });

  it("the update's audit entry holds the title and content before and after", async () => {
    const sent = note("n", {
      title: "Après",
      content: "neuf",
      unsynced_base: { content: "vieux" },
    });
    await noteKind.afterPush!([sent], "update");
    expect(outcalls.audit).toEqual([
      expect.objectContaining({
        old_values: { title: "Après", content: "vieux" },
        new_values: { title: "Après", content: "neuf" },
      }),
    ]);
  });
});

describe("pull", () => {
  it("a row's wrapped document is kept unwrapped; an unreadable value stays as received", () => {
    const row = { ...note("n"), created_at: at.toISOString(), updated_at: at.toISOString() };
    expect(
      noteKind.fromRow({ ...row, content_blocks: { blocks: [paragraph], version: 1 } }),
    ).toMatchObject({ content_blocks: [paragraph], synced: true });
    expect(noteKind.fromRow({ ...row, content_blocks: "abîmé" }).content_blocks).toBe("abîmé");
  });
});
