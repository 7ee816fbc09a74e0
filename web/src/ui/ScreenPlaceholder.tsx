// What a screen shows until its feature is built: its heading and subtitle, and a plain notice
// that nothing else is available yet (so no control pretends to work).
import type { ReactNode } from "react";

export function ScreenPlaceholder({ title, subtitle }: { title: ReactNode; subtitle?: string }) {
  return (
    <section className="mx-auto w-full max-w-5xl space-y-2 p-6">
      <h1 className="text-3xl font-bold tracking-tight">{title}</h1>
      {subtitle && <p className="text-muted-foreground">{subtitle}</p>}
      <p className="pt-4 text-sm text-muted-foreground" data-placeholder>
        Cet écran n'est pas encore disponible.
      </p>
    </section>
  );
}
