// The time block store: blocks in OrvantaDB's `time_blocks` table mirrored to the backend table
// `timeblocks`, with "timeblock" sync entries in `syncQueue`. Every write goes remote first and
// falls back to the queue; `syncTimeBlocks` replays what is owed, then pulls the account's rows.
import { create } from "zustand";
import { db } from "../db";
import { getCurrentUser } from "../supabase";
import { isOnline } from "../platform";
import { pullKind } from "../pull";
import { replayKind } from "../replay";
import { pushOne } from "../push";
import { onAccountChange, recordsOf } from "../account";
import { withUnsyncedBase } from "../conflict";
import {
  errorMessage,
  userAction,
  withRecord,
  withoutRecord,
  type EntityState,
} from "../entityStore";
import { writeRemoteFirst, type MirrorTarget } from "../writePath";
import type { TimeBlock } from "../tables";
import { DEFAULT_TIME_BLOCK_COLOR, timeBlockKind } from "./timeBlock";

export type NewTimeBlock = Pick<TimeBlock, "title" | "start_time" | "end_time"> &
  Partial<Omit<TimeBlock, "id" | "user_id" | "version" | "created_at" | "updated_at" | "synced">>;

interface TimeBlockState extends EntityState {
  timeblocks: TimeBlock[];
  fetchTimeBlocks(): Promise<void>;
  addTimeBlock(fields: NewTimeBlock): Promise<TimeBlock>;
  updateTimeBlock(id: string, changes: Partial<NewTimeBlock>): Promise<TimeBlock>;
  deleteTimeBlock(id: string): Promise<void>;
  syncTimeBlocks(): Promise<void>;
  getTimeBlocksByDateRange(from: Date, to: Date): TimeBlock[];
  detectConflicts(start: Date, end: Date, excludeId?: string): TimeBlock[];
}

/**
 * Whether a stored span overlaps [start, end]: it starts inside, ends inside or is covered.
 * Spans that only touch (one ends when the other starts) do not overlap.
 */
export function spansOverlap(start: Date, end: Date, other: { start: Date; end: Date }): boolean {
  const s = start.getTime();
  const e = end.getTime();
  const os = other.start.getTime();
  const oe = other.end.getTime();
  return (s >= os && s < oe) || (e > os && e <= oe) || (s <= os && e >= oe);
}

/** Refuses a span that does not end after it starts, before anything is written. */
function checkSpan(block: Pick<TimeBlock, "start_time" | "end_time">) {
  if (!(block.end_time.getTime() > block.start_time.getTime())) {
    throw new Error("End time must be after start time");
  }
}

export const useTimeBlockStore = create<TimeBlockState>()((set, get) => {
  const target: MirrorTarget<TimeBlock> = {
    entityType: timeBlockKind.entityType,
    table: db.time_blocks,
    push: (record, operation) =>
      pushOne(timeBlockKind, operation, {
        record,
        baseVersion: operation === "update" ? record.remote_version : undefined,
      }),
    publish: (block) =>
      set({
        timeblocks: block.deleted_at
          ? withoutRecord(get().timeblocks, block.id)
          : withRecord(get().timeblocks, block),
      }),
  };

  const requireUser = async () => {
    const user = await getCurrentUser();
    if (!user) throw new Error("User not authenticated");
    return user;
  };
  const requireBlock = async (id: string) => {
    await requireUser();
    const block = await db.time_blocks.get(id);
    if (!block) throw new Error("TimeBlock not found");
    return block;
  };
  const live = (blocks: TimeBlock[]) => blocks.filter((b) => !b.deleted_at);

  onAccountChange(() => set({ timeblocks: [], loading: false, error: null }));

  return {
    timeblocks: [],
    loading: false,
    error: null,

    async fetchTimeBlocks() {
      set({ loading: get().timeblocks.length === 0, error: null });
      try {
        const user = await getCurrentUser();
        const blocks = user ? live(await recordsOf(db.time_blocks, user.id)) : [];
        set({ timeblocks: blocks, loading: false });
      } catch (error) {
        set({ error: errorMessage(error), loading: false });
      }
    },

    addTimeBlock: (fields) =>
      userAction(set, async () => {
        const user = await requireUser();
        const now = new Date();
        const block: TimeBlock = {
          color: DEFAULT_TIME_BLOCK_COLOR,
          is_locked: false,
          is_recurring: Boolean(fields.recurrence_rule),
          ...fields,
          id: crypto.randomUUID(),
          user_id: user.id,
          version: 1,
          created_at: now,
          updated_at: now,
          synced: false,
        };
        checkSpan(block);
        return writeRemoteFirst(target, block, "create");
      }),

    updateTimeBlock: (id, changes) =>
      userAction(set, async () => {
        const stored = await requireBlock(id);
        const block = withUnsyncedBase(stored, {
          ...stored,
          ...changes,
          id,
          version: stored.version + 1,
          updated_at: new Date(),
          synced: false,
        });
        checkSpan(block);
        return writeRemoteFirst(target, block, "update");
      }),

    deleteTimeBlock: (id) =>
      userAction(set, async () => {
        const stored = await requireBlock(id);
        const now = new Date();
        await writeRemoteFirst(
          target,
          {
            ...stored,
            deleted_at: now,
            updated_at: now,
            version: stored.version + 1,
            synced: false,
          },
          "delete",
        );
      }),

    async syncTimeBlocks() {
      if (!isOnline()) return;
      try {
        const user = await getCurrentUser();
        if (!user) return;
        // Owed writes first, so the pull cannot bring back what this device changed offline.
        await replayKind(timeBlockKind, user.id);
        await pullKind(timeBlockKind, user.id);
        set({ timeblocks: live(await recordsOf(db.time_blocks, user.id)), error: null });
      } catch (error) {
        set({ error: errorMessage(error) });
      }
    },

    getTimeBlocksByDateRange(from, to) {
      const [f, t] = [from.getTime(), to.getTime()];
      return live(get().timeblocks).filter((b) => {
        const start = b.start_time.getTime();
        return start >= f && start <= t;
      });
    },

    detectConflicts(start, end, excludeId) {
      return live(get().timeblocks).filter(
        (b) =>
          b.id !== excludeId && spansOverlap(start, end, { start: b.start_time, end: b.end_time }),
      );
    },
  };
});
