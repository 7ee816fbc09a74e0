// Each kind's pull merge rule, and the per-field merge of a stale write, as tables of cases.
import { describe, expect, it } from "vitest";
import { kinds } from "../kinds";
import { resolveConflict, withUnsyncedBase } from "../conflict";
import type { Mirrored } from "./kind";

const at = new Date("2024-01-01T00:00:00Z");
const later = new Date("2024-01-02T00:00:00Z");
const rec = (extra: Partial<Mirrored> = {}): Mirrored => ({
  id: "r",
  version: 2,
  updated_at: at,
  synced: true,
  ...extra,
});

type Case = [string, Mirrored | undefined, Mirrored, boolean, boolean];
const common: Case[] = [
  ["a row with no local record is taken", undefined, rec(), false, true],
  [
    "a newer row replaces a synced record",
    rec({ version: 1 }),
    rec({ updated_at: later }),
    false,
    true,
  ],
  ["a row equal to the synced record is skipped", rec(), rec(), false, false],
  [
    "a row never replaces an unsent change",
    rec({ synced: false }),
    rec({ version: 5 }),
    false,
    false,
  ],
  ["a row whose delete is queued is skipped", undefined, rec(), true, false],
];
const expectations: Record<string, Case[]> = {
  folder: common,
  task: common,
  pomodoro_session: common,
  timeblock: common,
  board: common,
  board_column: common,
  note: [
    ...common,
    [
      "an older row leaves a synced newer note",
      rec({ version: 3 }),
      rec({ updated_at: later }),
      false,
      false,
    ],
  ],
};

describe.each(kinds.map((kind) => [kind.entityType, kind] as const))(
  "%s merge rule",
  (type, kind) => {
    it.each(expectations[type])("%s", (_case, local, row, pendingDelete, taken) => {
      expect(kind.takesRow(local, row, pendingDelete)).toBe(taken);
    });
  },
);

describe("merging a stale write", () => {
  const base = { id: "t", title: "A", status: "todo", version: 3, updated_at: at, synced: true };
  const edit = (changes: object, when = later) =>
    withUnsyncedBase(
      base as Mirrored,
      { ...base, ...changes, updated_at: when, version: 4, synced: false } as Mirrored,
    );
  const remote = (changes: object, when: Date) =>
    ({ ...base, ...changes, updated_at: when, version: 4 }) as Mirrored;
  const earlier = new Date("2024-01-01T12:00:00Z");
  const latest = new Date("2024-01-03T00:00:00Z");

  it.each([
    [
      "different fields: both survive",
      { title: "mine" },
      { status: "done" },
      latest,
      { title: "mine", status: "done" },
      {},
    ],
    [
      "same field, local newer: local wins, remote kept",
      { title: "mine" },
      { title: "theirs" },
      earlier,
      { title: "mine" },
      { title: "theirs" },
    ],
    [
      "same field, remote newer: remote wins, local kept",
      { title: "mine" },
      { title: "theirs" },
      latest,
      { title: "theirs" },
      { title: "mine" },
    ],
    [
      "same value on both sides: no loss",
      { title: "same" },
      { title: "same" },
      latest,
      { title: "same" },
      {},
    ],
  ])("%s", (_case, mine, theirs, remoteAt, merged, lost) => {
    const result = resolveConflict(edit(mine), remote(theirs, remoteAt));
    expect(result.merged).toMatchObject({ ...merged, remote_version: 4 });
    expect(result.lost).toEqual(lost);
  });

  it("leaves nothing to send when the remote row already holds the outcome", () => {
    const result = resolveConflict(edit({ title: "mine" }), remote({ title: "theirs" }, latest));
    expect(result.merged).toMatchObject({ synced: true });
    expect(result.merged.unsynced_base).toBeUndefined();
  });
});
