// A grid of cards rendered a page at a time: the next page mounts when the end of the grid
// scrolls into view, so thousands of records cost only the cards on screen.
import type { ReactNode } from "react";
import { useGrowingWindow } from "./useGrowingWindow";

export const PAGE_SIZE = 60;

export interface PagedGridProps<T> {
  items: readonly T[];
  render(item: T): ReactNode;
  /** Changes whenever the filters do, bringing the grid back to its first page. */
  resetKey: string;
  /** What the rest is called below the last card ("notes de plus…"). */
  moreLabel(count: number): string;
  /** Cards per page (PAGE_SIZE unless said). */
  pageSize?: number;
  className?: string;
  "data-testid"?: string;
}

export function PagedGrid<T>({
  items,
  render,
  resetKey,
  moreLabel,
  pageSize = PAGE_SIZE,
  className,
  "data-testid": testId,
}: PagedGridProps<T>) {
  const { shown, more, marker } = useGrowingWindow(items.length, { pageSize, resetKey });

  return (
    <>
      <div data-testid={testId} className={className}>
        {items.slice(0, shown).map(render)}
      </div>
      {more && (
        <div ref={marker} className="py-4 text-center text-sm text-muted-foreground">
          {moreLabel(items.length - shown)}
        </div>
      )}
    </>
  );
}
