// Controls whose feature is not built yet: drawn disabled, with a short French hint saying so on
// hover and to screen readers, so nothing pretends to work.
import type { ReactNode } from "react";
import { Button, type ButtonProps } from "./Button";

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

/** A disabled button (an icon, or an icon and a label) carrying the hint. */
export function UnavailableButton({
  hint,
  variant = "outline",
  ...props
}: Omit<ButtonProps, "disabled" | "onClick"> & { hint: string }) {
  return (
    <Unavailable hint={hint}>
      <Button variant={variant} disabled {...props} />
    </Unavailable>
  );
}
