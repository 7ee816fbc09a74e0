// A message box inside a form or card: an error, a success or a warning, announced to screen readers.
import type { ComponentProps } from "react";
import { cn } from "./cn";

const tones = {
  error: "border-destructive/50 bg-destructive/10 text-destructive",
  success: "border-green-600/40 bg-green-600/10 text-green-700 dark:text-green-400",
  warning: "border-amber-500/40 bg-amber-500/10 text-amber-800 dark:text-amber-300",
} as const;

export function Alert({
  tone = "error",
  className,
  ...props
}: ComponentProps<"div"> & { tone?: keyof typeof tones }) {
  return (
    <div
      role={tone === "error" ? "alert" : "status"}
      className={cn("rounded-md border px-3 py-2 text-sm", tones[tone], className)}
      {...props}
    />
  );
}
