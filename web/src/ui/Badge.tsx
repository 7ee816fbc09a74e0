// A small label: status, priority, tag or folder names. Tones carry the colours the task screens
// give their statuses and priorities; long names truncate and show in full on hover.
import { cva, type VariantProps } from "class-variance-authority";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export const badgeVariants = cva(
  "inline-flex max-w-full items-center rounded px-2 py-0.5 text-xs font-medium",
  {
    variants: {
      tone: {
        neutral: "bg-gray-100 text-gray-800 dark:bg-gray-800 dark:text-gray-200",
        blue: "bg-blue-100 text-blue-800 dark:bg-blue-900 dark:text-blue-200",
        green: "bg-green-100 text-green-800 dark:bg-green-900 dark:text-green-200",
        yellow: "bg-yellow-100 text-yellow-800 dark:bg-yellow-900 dark:text-yellow-200",
        red: "bg-red-100 text-red-800 dark:bg-red-900 dark:text-red-200",
        orange: "bg-orange-100 text-orange-800 dark:bg-orange-900 dark:text-orange-200",
        purple: "bg-purple-100 text-purple-800 dark:bg-purple-900 dark:text-purple-200",
        secondary: "bg-secondary text-secondary-foreground",
        outline: "border text-foreground",
      },
    },
    defaultVariants: { tone: "secondary" },
  },
);

export type BadgeTone = NonNullable<VariantProps<typeof badgeVariants>["tone"]>;

export interface BadgeProps extends ComponentProps<"span">, VariantProps<typeof badgeVariants> {}

export function Badge({ className, tone, children, title, ...props }: BadgeProps) {
  // A plain-text badge names itself on hover, for when truncation hides its end.
  const hint = title ?? (typeof children === "string" ? children : undefined);
  return (
    <span className={cn(badgeVariants({ tone }), className)} title={hint} {...props}>
      <span className="truncate">{children}</span>
    </span>
  );
}
