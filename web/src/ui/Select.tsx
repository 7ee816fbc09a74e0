// A native choice list styled like the text fields: options as (value, label) pairs, with an
// optional placeholder entry that cannot be chosen back.
import { cva, type VariantProps } from "class-variance-authority";
import type { ComponentProps } from "react";
import { cn } from "./cn";

const selectVariants = cva(
  "min-w-0 max-w-full rounded-md border border-input bg-background text-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:opacity-50",
  {
    variants: {
      size: {
        default: "h-9 px-2 text-sm",
        sm: "h-7 px-1 text-xs",
      },
    },
    defaultVariants: { size: "default" },
  },
);

export interface SelectProps
  extends Omit<ComponentProps<"select">, "size">, VariantProps<typeof selectVariants> {
  options: readonly (readonly [value: string, label: string])[];
  placeholder?: string;
}

export function Select({ options, placeholder, size, className, ...props }: SelectProps) {
  return (
    <select className={cn(selectVariants({ size }), className)} {...props}>
      {placeholder !== undefined && (
        <option value="" disabled>
          {placeholder}
        </option>
      )}
      {options.map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </select>
  );
}
