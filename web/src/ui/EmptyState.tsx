// What a list shows when it has nothing to show: a title and a line of advice in a dashed frame.
import type { ReactNode } from "react";
import { cn } from "./cn";

export interface EmptyStateProps {
  title: string;
  description?: ReactNode;
  icon?: ReactNode;
  className?: string;
}

export function EmptyState({ title, description, icon, className }: EmptyStateProps) {
  return (
    <div
      className={cn(
        "grid justify-items-center gap-1 rounded-lg border border-dashed p-10 text-center",
        className,
      )}
    >
      {icon}
      <p className="text-lg font-semibold">{title}</p>
      {description && <p className="text-muted-foreground">{description}</p>}
    </div>
  );
}
