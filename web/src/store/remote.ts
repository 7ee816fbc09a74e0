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
