// Horizontal swipes on the grid: a touch that ends within 400 ms after moving at least 60 pixels,
// more sideways than up or down, goes to the next period (leftwards) or the previous one.
import { useRef, type TouchEvent } from "react";

export const SWIPE_MS = 400;
export const SWIPE_PX = 60;

/** -1 (previous), 1 (next) or 0 for a touch that moved (dx, dy) pixels in `ms` milliseconds. */
export function swipeDirection(dx: number, dy: number, ms: number): -1 | 0 | 1 {
  if (ms > SWIPE_MS || Math.abs(dx) < SWIPE_PX || Math.abs(dx) <= Math.abs(dy)) return 0;
  return dx < 0 ? 1 : -1;
}

export function useSwipe(onNext: () => void, onPrevious: () => void) {
  const start = useRef<{ x: number; y: number; at: number } | null>(null);
  return {
    onTouchStart(e: TouchEvent) {
      const t = e.touches[0];
      start.current = t ? { x: t.clientX, y: t.clientY, at: e.timeStamp } : null;
    },
    onTouchEnd(e: TouchEvent) {
      const t = e.changedTouches[0];
      const from = start.current;
      start.current = null;
      if (!t || !from) return;
      const direction = swipeDirection(
        t.clientX - from.x,
        t.clientY - from.y,
        e.timeStamp - from.at,
      );
      if (direction === 1) onNext();
      else if (direction === -1) onPrevious();
    },
  };
}
