// How many items of a long list to mount: a page at first, a page more each time the marker
// placed after the last mounted item comes near the screen, so thousands of records cost only
// the items on screen.
import { useEffect, useRef, useState } from "react";

export interface GrowingWindowOptions {
  pageSize: number;
  /** A new value (new filters) starts again at one page. */
  resetKey?: string;
  /** Mount every item (e.g. while the whole list is being captured). */
  all?: boolean;
  /** How far from the screen the marker starts the next page (IntersectionObserver's rootMargin). */
  rootMargin?: string;
  /** The scrolling box the list lives in, when it is not the page (rootMargin then applies to it). */
  root?: React.RefObject<Element | null>;
}

export function useGrowingWindow(
  count: number,
  { pageSize, resetKey, all = false, rootMargin, root }: GrowingWindowOptions,
) {
  const [page, setPage] = useState(pageSize);
  const [pagedFor, setPagedFor] = useState(resetKey);
  if (pagedFor !== resetKey) {
    setPagedFor(resetKey);
    setPage(pageSize);
  }
  const shown = all ? count : page;
  const more = shown < count;
  const marker = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const node = marker.current;
    if (!node || !more) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setPage((n) => n + pageSize);
      },
      { rootMargin, root: root?.current },
    );
    observer.observe(node);
    return () => observer.disconnect();
  }, [more, shown, pageSize, rootMargin, root]);
  return { shown, more, marker };
}
