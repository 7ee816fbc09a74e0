// Sync that never loses a write, in Chromium against the real service: an outage of the backend,
// a refused entry, two devices editing one task, a fresh device and two accounts on one profile.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import { buildHarness } from "../store/harness";
import { createConfirmedUser, signInInMemory } from "../../../tests/support/clients";
import { startService, type Service } from "../../../tests/support/service";
import { openDevice, type Device } from "./devices";

let service: Service;
const password = "correct horse battery staple";
const accounts: { email: string; backend: SupabaseClient; userId: string }[] = [];

async function account() {
  const email = `sync-${accounts.length}-${Date.now()}@example.test`;
  await createConfirmedUser(service.url, service.serviceRoleKey, email, password);
  const { client, userId } = await signInInMemory(service.url, service.anonKey, email, password);
  const made = { email, backend: client, userId };
  accounts.push(made);
  return made;
}

async function backendTasks(backend: SupabaseClient, ids: string[]) {
  const { data, error } = await backend.from("tasks_decrypted").select("*").in("id", ids);
  if (error) throw error;
  return data;
}

const addTask = (d: Device, title: string) =>
  d.run(
    (s, t) => s.useTaskStore.getState().addTask({ title: t, status: "todo", priority: "low" }),
    title,
  );
const queue = (d: Device) => d.run((s) => s.db.syncQueue.toArray());

beforeAll(async () => {
  service = await startService({ webRoot: await buildHarness() });
}, 180_000);

afterAll(async () => {
  await service?.stop();
});

describe("nothing lost", () => {
  it("sends tasks made offline exactly once after Sync ran while the backend was down", async () => {
    const { email, backend } = await account();
    const d = await openDevice(service.url);
    try {
      await d.signIn(email, password);
      await d.context.setOffline(true);
      const ids = [await addTask(d, "Panne 1"), await addTask(d, "Panne 2")];
      await d.context.setOffline(false);
      await service.halt();
      for (let run = 0; run < 5; run++) await d.sync();
      expect((await queue(d)).map((e) => [e.entity_id, e.retry_count])).toEqual(
        ids.map((id) => [id, 0]),
      );
      await service.restart();
      await d.sync();
      expect(await queue(d)).toEqual([]);
      const rows = await backendTasks(backend, ids);
      expect(rows.map((r) => r.title).sort()).toEqual(["Panne 1", "Panne 2"]);
      expect(rows.map((r) => r.version)).toEqual([1, 1]);
      const local = await d.run((s, list) => s.db.tasks.bulkGet(list), ids);
      expect(local.map((t) => t?.synced)).toEqual([true, true]);
    } finally {
      await d.close();
    }
  }, 180_000);

  it("drops a refused entry at its fourth try and sends the record again once it is mended", async () => {
    const { email, backend } = await account();
    const d = await openDevice(service.url);
    try {
      await d.signIn(email, password);
      await d.context.setOffline(true);
      const id = await addTask(d, "Refusée");
      // The backend's check refuses a status it does not know, in the entry and in the record.
      await d.run(async (s, taskId) => {
        const [entry] = await s.db.syncQueue.where("entity_id").equals(taskId).toArray();
        await s.db.syncQueue.update(entry.id!, { data: { ...entry.data, status: "bogus" } });
        await s.db.tasks.update(taskId, { status: "bogus" as never });
      }, id);
      await d.context.setOffline(false);
      const counts = [];
      for (let run = 0; run < 3; run++) {
        await d.sync();
        counts.push((await queue(d)).map((e) => e.retry_count));
      }
      expect(counts).toEqual([[1], [2], [3]]);
      await d.sync();
      expect(await queue(d)).toEqual([]);
      expect(await d.run((s) => s.errorToasts())).toContain(
        'Synchronisation échouée — Les modifications de "Refusée" n\'ont pas pu être sauvegardées.',
      );
      expect(await d.run((s, t) => s.db.tasks.get(t), id)).toMatchObject({ synced: false });
      expect(await backendTasks(backend, [id])).toEqual([]);

      await d.run((s, t) => s.db.tasks.update(t, { status: "todo" }), id);
      await d.sync();
      expect(await backendTasks(backend, [id])).toMatchObject([
        { title: "Refusée", status: "todo" },
      ]);
      expect(await d.run((s, t) => s.db.tasks.get(t), id)).toMatchObject({ synced: true });
    } finally {
      await d.close();
    }
  }, 180_000);

  it("replays a note deleted offline as the same soft delete as online", async () => {
    const { email, backend } = await account();
    const d = await openDevice(service.url);
    try {
      await d.signIn(email, password);
      const id = await d.run((s) =>
        s.useNoteStore.getState().addNote({ title: "Gardée", content: "x" }, undefined, true),
      );
      await d.context.setOffline(true);
      await d.run((s, n) => s.useNoteStore.getState().deleteNote(n), id);
      await d.context.setOffline(false);
      await d.sync();
      expect(await queue(d)).toEqual([]);
      const { data } = await backend.from("notes_decrypted").select("deleted_at").eq("id", id);
      expect(data).toHaveLength(1);
      expect(data![0].deleted_at).not.toBeNull();
    } finally {
      await d.close();
    }
  }, 120_000);
});

describe("two devices on one account", () => {
  async function twoDevices() {
    const { email, backend } = await account();
    const [a, b] = [await openDevice(service.url), await openDevice(service.url)];
    await a.signIn(email, password);
    await b.signIn(email, password);
    const id = await addTask(a, "Commune");
    await b.sync();
    return { a, b, id, backend };
  }

  it("keeps both changes when they touch different fields", async () => {
    const { a, b, id, backend } = await twoDevices();
    try {
      await a.context.setOffline(true);
      await a.run((s, t) => s.useTaskStore.getState().updateTask(t, { title: "Titre de A" }), id);
      await b.run((s, t) => s.useTaskStore.getState().updateTask(t, { priority: "high" }), id);
      await expect
        .poll(async () => (await backendTasks(backend, [id]))[0].priority, { timeout: 30_000 })
        .toBe("high");
      await a.context.setOffline(false);
      await a.sync();
      expect(await backendTasks(backend, [id])).toMatchObject([
        { title: "Titre de A", priority: "high" },
      ]);
      expect(await a.run((s, t) => s.db.tasks.get(t), id)).toMatchObject({
        title: "Titre de A",
        priority: "high",
        synced: true,
      });
    } finally {
      await Promise.all([a.close(), b.close()]);
    }
  }, 180_000);

  it("lets the newest edit of one field win and keeps the other text as a version", async () => {
    const { a, b, id, backend } = await twoDevices();
    try {
      await a.context.setOffline(true);
      await a.run((s, t) => s.useTaskStore.getState().updateTask(t, { title: "Plus ancien" }), id);
      await b.run((s, t) => s.useTaskStore.getState().updateTask(t, { title: "Plus récent" }), id);
      await expect
        .poll(async () => (await backendTasks(backend, [id]))[0].title, { timeout: 30_000 })
        .toBe("Plus récent");
      await a.context.setOffline(false);
      await a.sync();
      expect(await backendTasks(backend, [id])).toMatchObject([{ title: "Plus récent" }]);
      const { data } = await backend
        .from("resource_versions")
        .select("content")
        .eq("resource_id", id);
      expect(data!.map((v) => v.content.title)).toEqual(["Plus ancien"]);
    } finally {
      await Promise.all([a.close(), b.close()]);
    }
  }, 180_000);
});

describe("accounts on a machine", () => {
  it("fills a fresh profile with folders, tasks, notes and time blocks without pressing Sync", async () => {
    const { email, backend, userId } = await account();
    const now = new Date().toISOString();
    const ids = {
      folder: crypto.randomUUID(),
      task: crypto.randomUUID(),
      note: crypto.randomUUID(),
    };
    const later = new Date(Date.now() + 3_600_000).toISOString();
    const base = { user_id: userId, version: 1, created_at: now, updated_at: now };
    for (const [table, row] of [
      ["folders", { ...base, id: ids.folder, name: "Dossier" }],
      ["tasks", { ...base, id: ids.task, title: "Tâche", status: "todo", priority: "low" }],
      ["notes", { ...base, id: ids.note, title: "Note", content: "x" }],
      ["task_folders", { task_id: ids.task, folder_id: ids.folder, created_at: now }],
      ["time_blocks", { ...base, title: "Bloc", start_time: now, end_time: later }],
    ] as const) {
      const { error } = await backend.from(table).insert(row);
      if (error) throw error;
    }
    const d = await openDevice(service.url);
    try {
      await d.signIn(email, password);
      await d.run((s) => s.useSyncStore.getState().loadFirstData());
      expect(
        await d.run(
          (s, { task }) => ({
            folders: s.useFolderStore.getState().folders.map((f) => f.name),
            tasks: s.useTaskStore.getState().tasks.map((t) => t.title),
            notes: s.useNoteStore.getState().notes.map((n) => n.title),
            blocks: s.useTimeBlockStore.getState().timeblocks.map((b) => b.title),
            filed: s.useFolderStore.getState().getTaskFolders(task),
          }),
          ids,
        ),
      ).toEqual({
        folders: ["Dossier"],
        tasks: ["Tâche"],
        notes: ["Note"],
        blocks: ["Bloc"],
        filed: [ids.folder],
      });
    } finally {
      await d.close();
    }
  }, 120_000);

  it("shows each account only its own records and sends the first one's change at its return", async () => {
    const first = await account();
    const second = await account();
    const d = await openDevice(service.url);
    const titles = () =>
      d.run((s) =>
        s.useTaskStore
          .getState()
          .tasks.map((t) => t.title)
          .sort(),
      );
    try {
      await d.signIn(first.email, password);
      await d.run((s) => s.useSyncStore.getState().loadFirstData());
      await addTask(d, "De la première");
      await d.context.setOffline(true);
      const offline = await addTask(d, "Hors ligne de la première");
      await d.context.setOffline(false);

      await d.run((s) => s.getSupabase().auth.signOut());
      await d.run((s) => s.useTaskStore.getState().fetchTasks());
      expect(await titles()).toEqual([]);

      await d.signIn(second.email, password);
      await d.run((s) => s.useSyncStore.getState().loadFirstData());
      await addTask(d, "De la seconde");
      await d.sync();
      expect(await titles()).toEqual(["De la seconde"]);
      expect(await backendTasks(first.backend, [offline])).toEqual([]);

      await d.run((s) => s.getSupabase().auth.signOut());
      await d.signIn(first.email, password);
      await d.run((s) => s.useSyncStore.getState().loadFirstData());
      expect(await titles()).toEqual(["De la première", "Hors ligne de la première"]);
      await d.sync();
      expect(await backendTasks(first.backend, [offline])).toMatchObject([
        { title: "Hors ligne de la première" },
      ]);
    } finally {
      await d.close();
    }
  }, 180_000);
});
