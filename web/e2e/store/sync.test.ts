// The offline-first write path and the manual synchronisation in Chromium, against the real
// service: queued writes, their replay order and retry limit, the pulls, offline folder links, and
// a browser closed in the middle of a replay losing nothing.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import ws from "ws";
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import type { BrowserContext, Page } from "playwright-core";
import { buildHarness, inHarness, newProfile, openHarness } from "./harness";
import type * as StoreModule from "../../src/store";
import { startService, type Service } from "../../../tests/support/service";
/** What harness/main.ts puts on `window.store`. */
type StoreApi = typeof StoreModule & { errorToasts(): string[] };

let service: Service;
let profile: string;
let context: BrowserContext;
let page: Page;
let backend: SupabaseClient; // the same user on another device
const email = `store-${Date.now()}@example.test`;
const password = "correct horse battery staple";

/** Runs `fn` in the page with the store layer as its argument. */
const inPage = <T, A = undefined>(fn: (store: StoreApi, arg: A) => T | Promise<T>, arg?: A) =>
  inHarness(page, fn, arg);

async function open() {
  ({ context, page } = await openHarness(profile, service.url + "/"));
}

const sync = () => inPage((s) => s.useSyncStore.getState().runManualSync());
const queue = () => inPage((s) => s.db.syncQueue.toArray());
const localTask = (id: string) => inPage((s, taskId) => s.db.tasks.get(taskId), id);

async function backendTask(id: string) {
  const { data, error } = await backend
    .from("tasks_decrypted")
    .select("*")
    .eq("id", id)
    .maybeSingle();
  if (error) throw error;
  return data;
}

beforeAll(async () => {
  const webRoot = await buildHarness();
  service = await startService({ webRoot });
  const admin = createClient(service.url, service.serviceRoleKey, {
    auth: { persistSession: false },
    realtime: { transport: ws as never },
  });
  const created = await admin.auth.admin.createUser({ email, password, email_confirm: true });
  if (created.error) throw created.error;
  backend = createClient(service.url, service.anonKey, {
    auth: { persistSession: false },
    realtime: { transport: ws as never },
  });
  const signedIn = await backend.auth.signInWithPassword({ email, password });
  if (signedIn.error) throw signedIn.error;

  profile = await newProfile();
  await open();
  const error = await inPage(
    async (s, creds) =>
      (await s.getSupabase().auth.signInWithPassword(creds)).error?.message ?? null,
    { email, password },
  );
  expect(error).toBeNull();
}, 120_000);

afterAll(async () => {
  await context?.close();
  await service?.stop();
});

describe("manual synchronisation", () => {
  it("sends a task added offline and replaces the local copy by the backend's row", async () => {
    await context.setOffline(true);
    const id = await inPage((s) =>
      s.useTaskStore
        .getState()
        .addTask({ title: "Écrire hors ligne", status: "todo", priority: "high" }),
    );
    expect(await localTask(id)).toMatchObject({ synced: false, version: 1 });
    expect(await queue()).toMatchObject([
      { entity_type: "task", entity_id: id, operation: "create", retry_count: 0 },
    ]);
    expect(await inPage((s) => s.useTaskStore.getState().tasks[0].id)).toBe(id);

    await context.setOffline(false);
    await sync();
    expect(await queue()).toEqual([]);
    const row = await backendTask(id);
    expect(row).toMatchObject({ title: "Écrire hors ligne", priority: "high", version: 1 });
    const local = await localTask(id);
    expect(local).toMatchObject({ synced: true, title: row.title });
    expect(local.updated_at.toISOString()).toBe(new Date(row.updated_at).toISOString());
    expect(await inPage((s) => s.useSyncStore.getState().lastSyncAt)).not.toBeNull();
  });

  it("counts a refused entry up to 3, drops it at the fourth run with the toast, then sends the record by its flag", async () => {
    await context.setOffline(true);
    const id = await inPage((s) =>
      s.useTaskStore.getState().addTask({ title: "Refusée", status: "todo", priority: "low" }),
    );
    // Row-level security refuses a row filed under somebody else's id.
    await inPage(async (s, taskId) => {
      const [entry] = await s.db.syncQueue.where("entity_id").equals(taskId).toArray();
      await s.db.syncQueue.update(entry.id, {
        data: { ...entry.data, user_id: crypto.randomUUID() },
      });
    }, id);
    await context.setOffline(false);

    const counts = [];
    for (let run = 0; run < 3; run++) {
      await sync();
      counts.push((await queue()).map((e) => e.retry_count));
    }
    expect(counts).toEqual([[1], [2], [3]]);
    await sync();
    expect(await queue()).toEqual([]);
    expect(await inPage((s) => s.errorToasts())).toContain(
      'Synchronisation échouée — Les modifications de "Refusée" n\'ont pas pu être sauvegardées.',
    );
    // Only the entry was refused: the record itself is still unsynced, and its flag sends it.
    expect(await backendTask(id)).toMatchObject({ title: "Refusée" });
    expect(await localTask(id)).toMatchObject({ title: "Refusée", synced: true });
  });

  it("replays two offline updates of one task oldest first", async () => {
    const id = await inPage((s) =>
      s.useTaskStore.getState().addTask({ title: "v1", status: "todo", priority: "medium" }),
    );
    expect(await localTask(id)).toMatchObject({ synced: true });
    await context.setOffline(true);
    await inPage(async (s, taskId) => {
      await s.useTaskStore.getState().updateTask(taskId, { title: "v2" });
      await s.useTaskStore.getState().updateTask(taskId, { title: "v3", status: "done" });
    }, id);
    expect((await queue()).map((e) => [e.operation, e.data.title, e.data.version])).toEqual([
      ["update", "v2", 2],
      ["update", "v3", 3],
    ]);
    await context.setOffline(false);
    await sync();
    expect(await backendTask(id)).toMatchObject({ title: "v3", status: "done", version: 3 });
    expect(await localTask(id)).toMatchObject({ title: "v3", synced: true });
    expect(await queue()).toEqual([]);
  });

  it("keeps a note deleted offline from coming back and soft-deletes its backend row", async () => {
    const id = await inPage((s) =>
      s.useNoteStore
        .getState()
        .addNote({ title: "À supprimer", content: "texte" }, undefined, true),
    );
    expect((await backend.from("notes_decrypted").select("id").eq("id", id)).data).toHaveLength(1);
    await context.setOffline(true);
    await inPage((s, noteId) => s.useNoteStore.getState().deleteNote(noteId), id);
    expect(await queue()).toMatchObject([
      { entity_type: "note", operation: "delete", entity_id: id },
    ]);
    await context.setOffline(false);

    await inPage((s) => s.useNoteStore.getState().fetchNotes());
    const afterFetch = await inPage(
      async (s, noteId) => ({
        local: await s.db.notes.get(noteId),
        shown: s.useNoteStore.getState().notes.some((n) => n.id === noteId),
      }),
      id,
    );
    expect(afterFetch.local.deleted_at).toBeInstanceOf(Date);
    expect(afterFetch.shown).toBe(false);

    await sync();
    const remote = await backend.from("notes_decrypted").select("deleted_at").eq("id", id);
    expect(remote.data?.[0]?.deleted_at).toBeTruthy();
    expect(await queue()).toEqual([]);
  });

  it("pulls what another device wrote even with nothing queued, and refreshes the stores", async () => {
    const user = (await backend.auth.getUser()).data.user!;
    const now = new Date().toISOString();
    const ids = {
      folder: crypto.randomUUID(),
      task: crypto.randomUUID(),
      note: crypto.randomUUID(),
    };
    const write = async (table: string, row: object) => {
      const { error } = await backend.from(table).insert(row);
      if (error) throw error;
    };
    await write("folders", {
      id: ids.folder,
      user_id: user.id,
      name: "Ailleurs",
      version: 1,
      created_at: now,
      updated_at: now,
    });
    await write("tasks", {
      id: ids.task,
      user_id: user.id,
      title: "Faite ailleurs",
      status: "todo",
      priority: "low",
      version: 1,
      created_at: now,
      updated_at: now,
    });
    await write("notes", {
      id: ids.note,
      user_id: user.id,
      title: "Note d'ailleurs",
      content: "x",
      content_format: "blocks",
      content_blocks: { blocks: [{ id: "b1" }], version: 1 },
      version: 1,
      created_at: now,
      updated_at: now,
    });
    await write("task_folders", { task_id: ids.task, folder_id: ids.folder, created_at: now });
    expect(await queue()).toEqual([]);

    await sync();
    const seen = await inPage(
      (s, { task, note, folder }) => ({
        task: s.useTaskStore.getState().tasks.find((t) => t.id === task),
        note: s.useNoteStore.getState().notes.find((n) => n.id === note),
        folder: s.useFolderStore.getState().folders.find((f) => f.id === folder),
        filed: s.useFolderStore.getState().getTaskFolders(task),
      }),
      ids,
    );
    expect(seen.task).toMatchObject({ title: "Faite ailleurs", synced: true });
    expect(seen.note).toMatchObject({ title: "Note d'ailleurs", content_blocks: [{ id: "b1" }] });
    expect(seen.folder).toMatchObject({ name: "Ailleurs", synced: true });
    expect(seen.filed).toEqual([ids.folder]);
  });

  it("keeps a link filed offline into a synced folder and sends it", async () => {
    const { taskId, folderId } = await inPage(async (s) => ({
      taskId: await s.useTaskStore
        .getState()
        .addTask({ title: "À classer", status: "todo", priority: "low" }),
      folderId: await s.useFolderStore.getState().addFolder({ name: "Classeur" }),
    }));
    await context.setOffline(true);
    await inPage(
      (s, ids) => s.useFolderStore.getState().addTaskToFolder(ids.taskId, ids.folderId),
      {
        taskId,
        folderId,
      },
    );
    await context.setOffline(false);
    await sync();
    expect(await inPage((s, t) => s.useFolderStore.getState().getTaskFolders(t), taskId)).toEqual([
      folderId,
    ]);
    const remote = await backend.from("task_folders").select("folder_id").eq("task_id", taskId);
    expect(remote.data).toEqual([{ folder_id: folderId }]);
  });
});

describe("a browser closed during a replay", () => {
  it("loses nothing: every change is on the backend or still queued", async () => {
    const count = 40;
    const ids = await inPage(async (s, n) => {
      const made: string[] = [];
      for (let i = 0; i < n; i++) {
        made.push(
          await s.useTaskStore
            .getState()
            .addTask({ title: `t${i}`, status: "todo", priority: "low" }),
        );
      }
      return made;
    }, count);
    await context.setOffline(true);
    await inPage(async (s, list) => {
      for (const [i, id] of list.entries())
        await s.useTaskStore.getState().updateTask(id, { title: `changed-${i}` });
    }, ids);
    expect(await queue()).toHaveLength(count);
    await context.setOffline(false);

    await inPage((s) => void s.useSyncStore.getState().runManualSync());
    await expect
      .poll(async () => (await queue()).length, { interval: 5, timeout: 30_000 })
      .toBeLessThan(count);
    await context.close();

    await open();
    const queued = new Map((await queue()).map((e) => [e.entity_id, e.data.title]));
    const stillQueued = [...queued.keys()].length;
    for (const [i, id] of ids.entries()) {
      const title = (await backendTask(id))?.title;
      expect(title === `changed-${i}` || queued.get(id) === `changed-${i}`, `change of t${i}`).toBe(
        true,
      );
    }
    // Interrupting later than the first entry is what makes this test meaningful.
    expect(stillQueued).toBeLessThan(count);

    await sync();
    expect(await queue()).toEqual([]);
    for (const [i, id] of ids.entries())
      expect((await backendTask(id))?.title).toBe(`changed-${i}`);
  }, 120_000);
});
