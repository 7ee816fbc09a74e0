// Reads of whole backend tables for the pulls. Hosted projects cap one answer (1,000 rows by
// default), so a pull walks the rows page by page in a stable order until a short page.
import { check } from "./entityStore";

export const PULL_PAGE_SIZE = 1000;

type Page = PromiseLike<{ data: unknown[] | null; error: unknown }>;

/**
 * Every page of a query in turn; `onPage` stores one page while the next is fetched, so a long
 * pull costs about the longer of its reads and its writes rather than their sum. At most one
 * page is being stored at a time; the first failure stops the walk once that store has settled.
 */
export async function forEachPage<Row = Record<string, unknown>>(
  page: (from: number, to: number) => Page,
  onPage: (rows: Row[]) => Promise<void>,
  pageSize = PULL_PAGE_SIZE,
): Promise<void> {
  let storing: Promise<void> = Promise.resolve();
  try {
    for (let from = 0; ; from += pageSize) {
      const data = (check(await page(from, from + pageSize - 1)) ?? []) as Row[];
      await storing;
      storing = onPage(data);
      if (data.length < pageSize) break;
    }
    await storing;
  } catch (error) {
    await storing.catch(() => undefined);
    throw error;
  }
}

/** Every row of a query; `page(from, to)` builds the query for one inclusive range. */
export async function selectAllRows<Row = Record<string, unknown>>(
  page: (from: number, to: number) => Page,
  pageSize = PULL_PAGE_SIZE,
): Promise<Row[]> {
  const rows: Row[] = [];
  for (let from = 0; ; from += pageSize) {
    const data = (check(await page(from, from + pageSize - 1)) ?? []) as Row[];
    rows.push(...data);
    if (data.length < pageSize) return rows;
  }
}

/** A backend answer that carried an error, with the HTTP status it came with (0: no answer). */
export class RemoteError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = "RemoteError";
  }
}

/** The answer's data, or a RemoteError keeping its status and SQLSTATE. */
export function answered<T>(result: { data: T; error: unknown; status?: number }): T {
  if (!result.error) return result.data;
  const error = result.error as { message?: string; code?: string };
  throw new RemoteError(result.status ?? 0, error.code ?? "", error.message ?? "backend error");
}

/** The write was refused because another device changed the row since the change's base. */
export function isStaleWrite(error: unknown): boolean {
  return error instanceof RemoteError && error.code === "40001";
}

/**
 * True when the backend turned the write down for good: a 4xx other than an expired session
 * (401), a timeout (408), a rate limit (429) or a stale write (merged and sent again). Network
 * errors, 5xx and anything thrown before an answer leave the write to be sent again unchanged.
 */
export function refusedForGood(error: unknown): boolean {
  if (!(error instanceof RemoteError) || isStaleWrite(error)) return false;
  const { status } = error;
  return status >= 400 && status < 500 && status !== 401 && status !== 408 && status !== 429;
}
