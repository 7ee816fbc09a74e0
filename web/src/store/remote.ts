// Reads of whole backend tables for the pulls. Hosted projects cap one answer (1,000 rows by
// default), so a pull walks the rows page by page in a stable order until a short page.
import { check } from "./entityStore";

export const PULL_PAGE_SIZE = 1000;

type Page = PromiseLike<{ data: unknown[] | null; error: unknown }>;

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
