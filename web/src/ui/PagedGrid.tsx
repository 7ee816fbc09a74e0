// A grid of cards rendered a page at a time: the next page mounts when the end of the grid
// scrolls into view, so thousands of records cost only the cards on screen.
import { useEffect, useRef, useState, type ReactNode } from "react";

export const PAGE_SIZE = 60;

export interface PagedGridProps<T> {
  items: readonly T[];
  render(item: T): ReactNode;
  /** Changes whenever the filters do, bringing the grid back to its first page. */
  resetKey: string;
  /** What the rest is called below the last card ("notes de plus…"). */
  moreLabel(count: number): string;
  className?: string;
  "data-testid"?: string;
}

export function PagedGrid<T>({
  items,
  render,
  resetKey,
  moreLabel,
  className,
  "data-testid": testId,
}: PagedGridProps<T>) {
  const [shown, setShown] = useState(PAGE_SIZE);
  const [pagedFor, setPagedFor] = useState(resetKey);
  if (pagedFor !== resetKey) {
    setPagedFor(resetKey);
    setShown(PAGE_SIZE);
  }
  const end = useRef<HTMLDivElement>(null);
  const more = shown < items.length;

  useEffect(() => {
    if (!more || !end.current) return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) setShown((n) => n + PAGE_SIZE);
    });
    observer.observe(end.current);
    return () => observer.disconnect();
  }, [more, shown]);

  return (
    <>
      <div data-testid={testId} className={className}>
        {items.slice(0, shown).map(render)}
      </div>
      {more && (
        <div ref={end} className="py-4 text-center text-sm text-muted-foreground">
          {moreLabel(items.length - shown)}
        </div>
      )}
    </>
  );
}
