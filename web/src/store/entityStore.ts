// The entity-store pattern shared by every record kind: a zustand store whose state holds the
// records, `loading` and `error`. User actions (add, update, delete) go through `userAction`, which
// stores the failure's message in `error` and rethrows it to the screen; background steps (mirrors,
// pulls, replays) go through `inBackground`, which logs and swallows.

export interface EntityState {
  loading: boolean;
  error: string | null;
}

type SetState = (partial: Partial<EntityState>) => void;

export function errorMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "object" && error !== null && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return typeof error === "string" && error ? error : "Unknown error";
}

/** Runs a user-started action: a failure lands in `error` and is rethrown. */
export async function userAction<T>(set: SetState, run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (error) {
    set({ error: errorMessage(error) });
    throw error;
  }
}

/** Runs a background step: a failure is logged under `tag` and swallowed. */
export async function inBackground<T>(tag: string, run: () => Promise<T>): Promise<T | undefined> {
  try {
    return await run();
  } catch (error) {
    console.warn(`[${tag}]`, error);
    return undefined;
  }
}

/** The list with `record` replacing the one of the same id, or added (first or last) when absent. */
export function withRecord<R extends { id: string }>(
  list: readonly R[],
  record: R,
  where: "first" | "last" = "last",
): R[] {
  const index = list.findIndex((item) => item.id === record.id);
  if (index >= 0) return list.map((item, i) => (i === index ? record : item));
  return where === "first" ? [record, ...list] : [...list, record];
}

/** The list with each of `records` replacing the one of its id (one pass; absent ones added last). */
export function withRecords<R extends { id: string }>(
  list: readonly R[],
  records: readonly R[],
): R[] {
  if (records.length === 1) return withRecord(list, records[0]);
  const byId = new Map(records.map((record) => [record.id, record]));
  const next = list.map((item) => {
    const record = byId.get(item.id);
    if (record) byId.delete(item.id);
    return record ?? item;
  });
  return byId.size ? [...next, ...byId.values()] : next;
}

export function withoutRecord<R extends { id: string }>(list: readonly R[], id: string): R[] {
  return list.filter((item) => item.id !== id);
}

/** Throws the backend client's error field, so stores can treat a set error as a failure. */
export function check<T>(result: { data: T; error: unknown }): T {
  if (result.error) throw result.error;
  return result.data;
}
