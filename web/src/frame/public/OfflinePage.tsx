// The offline page (/offline): what still works without a connection.
import { WifiOff } from "lucide-react";
import { Link } from "react-router";
import { Button } from "../../ui/Button";

export default function OfflinePage() {
  return (
    <main className="flex min-h-screen items-center justify-center p-6">
      <div className="max-w-md space-y-5 text-center">
        <WifiOff className="mx-auto size-12 text-muted-foreground" aria-hidden />
        <h1 className="text-2xl font-bold">Vous êtes hors ligne</h1>
        <p className="text-muted-foreground">
          Il semble que vous n'ayez pas de connexion Internet. Orvanta fonctionne hors ligne, mais
          certaines fonctionnalités peuvent être limitées.
        </p>
        <div className="rounded-lg border p-4 text-left text-sm">
          <p className="font-medium">Vous pouvez toujours :</p>
          <ul className="mt-2 list-inside list-disc space-y-1 text-muted-foreground">
            <li>Créer et modifier des tâches</li>
            <li>Créer et modifier des notes</li>
            <li>Accéder à vos données locales</li>
          </ul>
        </div>
        <Button asChild>
          <Link to="/">Retour à l'accueil</Link>
        </Button>
        <p className="text-xs text-muted-foreground">
          Vos modifications seront automatiquement synchronisées une fois la connexion rétablie.
        </p>
      </div>
    </main>
  );
}
