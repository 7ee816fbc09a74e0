// The frame of a signed-in screen: margins, a maximum width, the heading row (title, subtitle,
// actions that wrap below on narrow windows) and an optional side column on wide windows.
import type { ReactNode } from "react";
import { cn } from "./cn";

export interface PageLayoutProps {
  title: ReactNode;
  subtitle?: ReactNode;
  /** Buttons at the end of the heading row. */
  actions?: ReactNode;
  /** Placed before the title (for example the button that opens the side column as a sheet). */
  leading?: ReactNode;
  /** A column beside the content from 1024 pixels up, hidden below. */
  aside?: ReactNode;
  asideLabel?: string;
  className?: string;
  children?: ReactNode;
}

export function PageLayout({
  title,
  subtitle,
  actions,
  leading,
  aside,
  asideLabel,
  className,
  children,
}: PageLayoutProps) {
  return (
    <div className={cn("mx-auto flex w-full max-w-7xl gap-6 px-4 py-6 sm:px-6", className)}>
      {aside && (
        <aside aria-label={asideLabel} className="hidden w-64 shrink-0 lg:block">
          {aside}
        </aside>
      )}
      <div className="grid min-w-0 flex-1 content-start gap-6">
        <header className="flex flex-wrap items-start justify-between gap-4">
          <div className="flex min-w-0 items-start gap-2">
            {leading}
            <div className="min-w-0">
              <h1 className="text-3xl font-bold tracking-tight">{title}</h1>
              {subtitle && <p className="text-muted-foreground">{subtitle}</p>}
            </div>
          </div>
          {actions && <div className="flex flex-wrap gap-2">{actions}</div>}
        </header>
        {children}
      </div>
    </div>
  );
}
