// A control whose feature is not built yet: drawn disabled, with a short French hint saying so on
// hover and to screen readers, so nothing pretends to work.
import type { ReactNode } from "react";

export function Unavailable({ hint, children }: { hint: string; children: ReactNode }) {
  return (
    <span
      title={hint}
      data-unavailable
      className="inline-flex cursor-not-allowed"
      aria-label={hint}
    >
      {children}
    </span>
  );
}
