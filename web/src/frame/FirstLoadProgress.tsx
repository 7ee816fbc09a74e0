// Shown while the first data load fills an empty local database from the backend, once that has
// taken more than a second (a quick load never flashes it).
import { useEffect, useState } from "react";
import { Loader2 } from "lucide-react";
import { useSyncStore } from "../store";

export const FIRST_LOAD_HINT_DELAY_MS = 1_000;

export function FirstLoadProgress() {
  const loading = useSyncStore((s) => s.isFirstLoading);
  const [late, setLate] = useState(false);
  useEffect(() => {
    if (!loading) return;
    const timer = setTimeout(() => setLate(true), FIRST_LOAD_HINT_DELAY_MS);
    return () => {
      clearTimeout(timer);
      setLate(false);
    };
  }, [loading]);
  if (!loading || !late) return null;
  return (
    <div
      role="status"
      className="fixed bottom-4 left-1/2 z-50 flex -translate-x-1/2 items-center gap-2 rounded-md border bg-background px-4 py-2 text-sm shadow"
    >
      <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
      Chargement de vos données…
    </div>
  );
}
