// The public landing page ("/", the first page of the desktop window): what Orvanta offers and
// the ways in (sign in, sign up). The demo video and the downloads join it once they exist.
import * as Tabs from "@radix-ui/react-tabs";
import { Sparkles } from "lucide-react";
import { Link } from "react-router";
import { Button } from "../../ui/Button";
import { featureTabs } from "./landingContent";

export default function LandingPage() {
  return (
    <div className="flex min-h-screen flex-col">
      <header className="border-b">
        <div className="mx-auto flex h-14 max-w-6xl items-center justify-between px-4">
          <span className="text-lg font-bold">Orvanta</span>
          <nav className="flex items-center gap-2">
            <Button variant="ghost" asChild>
              <Link to="/login">Connexion</Link>
            </Button>
            <Button asChild>
              <Link to="/signup">Commencer</Link>
            </Button>
          </nav>
        </div>
      </header>

      <main className="flex-1">
        <section className="mx-auto max-w-4xl px-4 py-20 text-center">
          <span className="inline-flex items-center gap-1.5 rounded-full border px-3 py-1 text-sm text-muted-foreground">
            <Sparkles className="size-4 text-primary" aria-hidden />
            Propulsé par l'IA
          </span>
          <h1 className="mt-6 text-4xl font-bold tracking-tight sm:text-6xl">
            Votre assistant de <span className="block text-primary">productivité intelligent</span>
          </h1>
          <p className="mx-auto mt-6 max-w-2xl text-lg text-muted-foreground">
            Organisez vos tâches par dossiers, prenez des notes à partir de templates, et laissez
            l'IA compléter vos idées et générer des sous-tâches pour vous.
          </p>
          <div className="mt-8 flex flex-wrap justify-center gap-3">
            <Button size="lg" asChild>
              <Link to="/signup">Commencer gratuitement</Link>
            </Button>
            <Button size="lg" variant="outline" asChild>
              <Link to="/login">Se connecter</Link>
            </Button>
          </div>
        </section>

        <section className="border-t bg-muted/40 py-16">
          <div className="mx-auto max-w-6xl px-4">
            <h2 className="text-center text-3xl font-bold">
              Tout ce dont vous avez besoin, au même endroit
            </h2>
            <p className="mt-3 text-center text-muted-foreground">
              Découvrez comment Orvanta peut transformer votre productivité.
            </p>
            <Tabs.Root defaultValue={featureTabs[0].id} className="mt-10">
              <Tabs.List className="mx-auto flex w-fit flex-wrap justify-center gap-1 rounded-lg bg-muted p-1">
                {featureTabs.map((tab) => (
                  <Tabs.Trigger
                    key={tab.id}
                    value={tab.id}
                    className="rounded-md px-4 py-1.5 text-sm font-medium text-muted-foreground data-[state=active]:bg-background data-[state=active]:text-foreground data-[state=active]:shadow"
                  >
                    {tab.label}
                  </Tabs.Trigger>
                ))}
              </Tabs.List>
              {featureTabs.map((tab) => (
                <Tabs.Content
                  key={tab.id}
                  value={tab.id}
                  className="mt-8 grid gap-4 sm:grid-cols-2 lg:grid-cols-3"
                >
                  {tab.cards.map((card) => (
                    <article key={card.title} className="rounded-lg border bg-card p-5">
                      <h3 className="font-semibold">{card.title}</h3>
                      <p className="mt-2 text-sm text-muted-foreground">{card.text}</p>
                    </article>
                  ))}
                </Tabs.Content>
              ))}
            </Tabs.Root>
          </div>
        </section>

        <section className="mx-auto max-w-3xl px-4 py-20 text-center">
          <h2 className="text-3xl font-bold">Prêt à booster votre productivité ?</h2>
          <p className="mt-3 text-muted-foreground">
            Rejoignez Orvanta dès aujourd'hui et transformez votre façon de travailler
          </p>
          <Button size="lg" className="mt-8" asChild>
            <Link to="/signup">Commencer maintenant</Link>
          </Button>
        </section>
      </main>

      <footer className="border-t">
        <div className="mx-auto flex max-w-6xl flex-wrap items-center justify-between gap-4 px-4 py-6 text-sm text-muted-foreground">
          <span>© {new Date().getFullYear()} Orvanta</span>
          <nav className="flex gap-4">
            <Link to="/terms" className="hover:text-foreground">
              CGU
            </Link>
            <Link to="/privacy" className="hover:text-foreground">
              Confidentialité
            </Link>
          </nav>
        </div>
      </footer>
    </div>
  );
}
