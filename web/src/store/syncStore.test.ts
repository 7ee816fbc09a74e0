// The manual synchronisation's orchestration: one run at a time, replays before pulls before the
// store reloads, and a failing step ending the run silently without recording a sync time.
import { beforeEach, describe, expect, it, vi } from "vitest";

const calls: string[] = [];
const step = (name: string) => vi.fn(async () => void calls.push(name));
const mocks = vi.hoisted(() => ({ user: { id: "u" } as { id: string } | null }));

vi.mock("./supabase", () => ({ getCurrentUser: vi.fn(async () => mocks.user) }));
vi.mock("./kinds", () => ({
  kinds: [{ entityType: "folder" }, { entityType: "task" }, { entityType: "note" }],
}));
vi.mock("./replay", () => ({
  replayKind: vi.fn(
    async (kind: { entityType: string }) => void calls.push(`replay ${kind.entityType}`),
  ),
}));
vi.mock("./pull", () => ({
  pullKind: vi.fn(
    async (kind: { entityType: string }) => void calls.push(`pull ${kind.entityType}`),
  ),
}));
vi.mock("./links", () => ({
  pullLinks: vi.fn(async (kind: string) => void calls.push(`links ${kind}`)),
}));
vi.mock("./entities/taskStore", () => ({
  useTaskStore: { getState: () => ({ fetchTasks: step("fetchTasks") }) },
}));
vi.mock("./entities/noteStore", () => ({
  useNoteStore: { getState: () => ({ fetchNotes: step("fetchNotes") }) },
}));
vi.mock("./entities/folderStore", () => ({
  useFolderStore: { getState: () => ({ fetchFolders: step("fetchFolders") }) },
}));

const { useSyncStore, syncHint } = await import("./syncStore");
const pull = await import("./pull");

beforeEach(() => {
  calls.length = 0;
  mocks.user = { id: "u" };
  useSyncStore.setState({ isSyncing: false, lastSyncAt: null, justSynced: false });
});

describe("runManualSync", () => {
  it("replays, then pulls in order, then reloads, and records the time", async () => {
    await useSyncStore.getState().runManualSync();
    expect(calls.slice(0, 3).sort()).toEqual(["replay folder", "replay note", "replay task"]);
    expect(calls.slice(3, 8)).toEqual([
      "pull folder",
      "pull task",
      "pull note",
      "links task",
      "links note",
    ]);
    expect(calls.slice(8).sort()).toEqual(["fetchFolders", "fetchNotes", "fetchTasks"]);
    const state = useSyncStore.getState();
    expect(state).toMatchObject({ isSyncing: false, justSynced: true });
    expect(syncHint(state.lastSyncAt)).toMatch(/^Last sync: /);
  });

  it("does nothing while a run is going", async () => {
    const first = useSyncStore.getState().runManualSync();
    expect(useSyncStore.getState().isSyncing).toBe(true);
    await useSyncStore.getState().runManualSync();
    await first;
    expect(calls.filter((c) => c === "replay task")).toHaveLength(1);
  });

  it("ends without a user, and ends silently at a failing step", async () => {
    mocks.user = null;
    await useSyncStore.getState().runManualSync();
    expect(calls).toEqual([]);

    mocks.user = { id: "u" };
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.mocked(pull.pullKind).mockImplementationOnce(async () => {
      throw new Error("backend down");
    });
    await useSyncStore.getState().runManualSync();
    expect(calls).not.toContain("pull task");
    expect(useSyncStore.getState()).toMatchObject({ isSyncing: false, lastSyncAt: null });
    expect(syncHint(null)).toBe("Sync data");
  });
});
