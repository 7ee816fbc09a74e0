// The frame of the legal pages: the bar of links between them and back to Orvanta, the title,
// then the page's sections.
import type { ReactNode } from "react";
import { Link } from "react-router";

const links = [
  { to: "/privacy", label: "Confidentialité" },
  { to: "/terms", label: "Conditions" },
  { to: "/cookies", label: "Cookies" },
];

export function LegalLayout({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="min-h-screen">
      <header className="border-b">
        <nav className="mx-auto flex h-14 max-w-4xl items-center gap-4 px-4 text-sm">
          <Link to="/" className="mr-auto font-medium">
            Retour à Orvanta
          </Link>
          {links.map((link) => (
            <Link
              key={link.to}
              to={link.to}
              className="text-muted-foreground hover:text-foreground"
            >
              {link.label}
            </Link>
          ))}
        </nav>
      </header>
      <main className="mx-auto max-w-4xl space-y-4 px-4 py-10">
        <h1 className="text-3xl font-bold">{title}</h1>
        {children}
      </main>
    </div>
  );
}

/** Body of a legal page whose text is not written yet. */
export function PendingLegalText() {
  return <p className="text-sm text-muted-foreground">Ce texte n'est pas encore disponible.</p>;
}
