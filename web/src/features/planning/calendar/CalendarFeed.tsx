// The subscription address of the user's calendar: made on demand and shown once to copy (only
// its hash is kept), replaced by a new one, or revoked, after which the old address answers 404.
import { useEffect, useState } from "react";
import { format } from "date-fns";
import { fr } from "date-fns/locale";
import { toast } from "sonner";
import {
  calendarFeedCreatedAt,
  createCalendarFeed,
  revokeCalendarFeed,
} from "../../../store/entities/timeBlockFeed";
import { Button } from "../../../ui/Button";
import { Input } from "../../../ui/Input";

export function CalendarFeed() {
  const [createdAt, setCreatedAt] = useState<Date | null>(null);
  const [address, setAddress] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    calendarFeedCreatedAt().then(setCreatedAt, () => setCreatedAt(null));
  }, []);

  async function run(action: () => Promise<void>, failure: string) {
    setBusy(true);
    try {
      await action();
    } catch (error) {
      console.warn("[Calendar] feed:", error);
      toast.error(failure);
    } finally {
      setBusy(false);
    }
  }

  const make = () =>
    run(async () => {
      const url = await createCalendarFeed();
      setAddress(url);
      setCreatedAt(new Date());
      await navigator.clipboard?.writeText(url).then(
        () => toast.success("Adresse d'abonnement copiée"),
        () => undefined,
      );
    }, "Impossible de créer l'adresse d'abonnement");

  const revoke = () =>
    run(async () => {
      await revokeCalendarFeed();
      setAddress(null);
      setCreatedAt(null);
      toast.success("Adresse d'abonnement révoquée");
    }, "Impossible de révoquer l'adresse d'abonnement");

  return (
    <section aria-label="Abonnement au calendrier" className="grid gap-2 text-sm">
      <h2 className="font-semibold">Abonnement</h2>
      {address && (
        <Input
          readOnly
          value={address}
          aria-label="Adresse d'abonnement"
          onFocus={(e) => e.target.select()}
        />
      )}
      {createdAt && !address && (
        <p className="text-xs text-muted-foreground">
          Adresse active depuis le {format(createdAt, "d MMMM yyyy", { locale: fr })}
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="outline" disabled={busy} onClick={() => void make()}>
          {createdAt ? "Nouvelle adresse" : "Créer une adresse"}
        </Button>
        {createdAt && (
          <Button size="sm" variant="ghost" disabled={busy} onClick={() => void revoke()}>
            Révoquer
          </Button>
        )}
      </div>
    </section>
  );
}
