// What a screen shows until its feature is built: its heading and subtitle, and a plain notice
// that nothing else is available yet (so no control pretends to work).
import type { ReactNode } from "react";
import { PageLayout } from "./PageLayout";

export function ScreenPlaceholder({ title, subtitle }: { title: ReactNode; subtitle?: string }) {
  return (
    <PageLayout title={title} subtitle={subtitle}>
      <p className="text-sm text-muted-foreground" data-placeholder>
        Cet écran n'est pas encore disponible.
      </p>
    </PageLayout>
  );
}
