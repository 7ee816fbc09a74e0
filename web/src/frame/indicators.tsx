// The small live controls of the header's tools: AI credits, connection badge, Sync button and the
// theme toggle. Each draws in the wide menu row and, with `narrow`, in the side sheet.
import { Check, Moon, RefreshCw, Sun } from "lucide-react";
import { useSyncExternalStore } from "react";
import { Link } from "react-router";
import { isOnline, syncHint, useSyncStore } from "../store";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { useMounted } from "../ui/useMounted";
import { creditDisplay, useCredits, type CreditTone } from "./credits";
import { useTheme } from "./theme";

const toneClasses: Record<CreditTone, string> = {
  muted: "text-muted-foreground",
  empty: "text-red-600 animate-pulse",
  low: "text-orange-500",
  fine: "text-blue-600 dark:text-blue-400",
  unlimited: "text-green-600 dark:text-green-400",
};

export function CreditIndicator({ narrow = false }: { narrow?: boolean }) {
  const credits = useCredits();
  if (credits.loading) {
    return (
      <span
        aria-label="Chargement des crédits..."
        className="inline-block h-5 w-12 animate-pulse rounded bg-muted"
      />
    );
  }
  const shown = creditDisplay(credits, narrow);
  return (
    <Link
      to="/profile"
      title={shown.tooltip.join("\n")}
      data-testid="ai-credits"
      className={cn("text-sm font-semibold tabular-nums", toneClasses[shown.tone])}
    >
      {shown.text}
    </Link>
  );
}

function subscribeOnline(notify: () => void) {
  window.addEventListener("online", notify);
  window.addEventListener("offline", notify);
  return () => {
    window.removeEventListener("online", notify);
    window.removeEventListener("offline", notify);
  };
}

export function ConnectionBadge() {
  const online = useSyncExternalStore(subscribeOnline, isOnline, () => true);
  return (
    <span
      data-testid="connection-badge"
      className={cn(
        "rounded-full px-2 py-0.5 text-xs font-medium",
        online
          ? "bg-green-600/10 text-green-700 dark:text-green-400"
          : "animate-pulse bg-red-600/15 text-red-600",
      )}
    >
      {online ? "Online" : "Offline"}
    </span>
  );
}

export function SyncButton() {
  const { isSyncing, lastSyncAt, justSynced, runManualSync } = useSyncStore();
  const Icon = justSynced && !isSyncing ? Check : RefreshCw;
  return (
    <Button
      variant="outline"
      size="sm"
      title={syncHint(lastSyncAt)}
      disabled={isSyncing}
      onClick={() => void runManualSync()}
    >
      <Icon
        className={cn(isSyncing && "animate-spin", justSynced && "text-green-600")}
        aria-hidden
      />
      {isSyncing ? "Syncing..." : "Sync"}
    </Button>
  );
}

export function ThemeToggle() {
  const { theme, toggleTheme } = useTheme();
  const mounted = useMounted();
  return (
    <Button
      variant="ghost"
      size="icon"
      aria-label="Toggle theme"
      title="Toggle theme"
      disabled={!mounted}
      onClick={toggleTheme}
    >
      {theme === "dark" ? <Sun aria-hidden /> : <Moon aria-hidden />}
    </Button>
  );
}
