// The main frame around the signed-in screens: the header, the screen, the command palette, the
// shortcuts help and the "g" sequence hint. It owns the keyboard layer and runs the background
// services for as long as the user stays on signed-in routes.
import { useMemo, useState } from "react";
import { Outlet, useNavigate } from "react-router";
import { toast } from "sonner";
import { commands } from "../app/commands";
import { CommandPalette } from "./CommandPalette";
import { sequenceKeys, type CommandContext } from "./commands";
import { Header } from "./Header";
import { useKeyboardLayer } from "./keyboard";
import { ShortcutsHelp } from "./ShortcutsHelp";
import {
  useEmbeddingTick,
  useFirstDataLoad,
  usePrefetch,
  useUpdateAutoCheck,
} from "./backgroundServices";
import { useTheme } from "./theme";
import { FirstLoadProgress } from "./FirstLoadProgress";
import { FocusView } from "../features/planning/pomodoro/FocusView";

// The documentation page is a build setting; without one its palette entry says so.
const DOCS_URL = (import.meta as { env?: Record<string, string | undefined> }).env?.VITE_DOCS_URL;

function SequenceHint() {
  return (
    <div
      role="status"
      className="fixed bottom-4 right-4 z-50 flex items-center gap-2 rounded-md border bg-popover px-3 py-2 text-sm shadow-md"
    >
      <span className="text-muted-foreground">Press key:</span>
      <kbd className="rounded border bg-muted px-1.5 py-0.5 font-mono text-xs">G</kbd>
      <span className="text-muted-foreground">+ [{sequenceKeys(commands)}]</span>
    </div>
  );
}

export default function MainFrame() {
  const navigate = useNavigate();
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);

  const context = useMemo<CommandContext>(
    () => ({
      navigate: (path) => void navigate(path),
      togglePalette: () => setPaletteOpen((open) => !open),
      toggleHelp: () => setHelpOpen((open) => !open),
      openHelp: () => {
        setPaletteOpen(false);
        setHelpOpen(true);
      },
      closeDialogs: () => {
        setPaletteOpen(false);
        setHelpOpen(false);
      },
      setTheme: (theme) => useTheme.getState().setTheme(theme),
      toggleTheme: () => useTheme.getState().toggleTheme(),
      openDocumentation: () => {
        if (DOCS_URL) window.open(DOCS_URL, "_blank", "noopener,noreferrer");
        else toast.info("Aucune page de documentation n'est configurée");
      },
    }),
    [navigate],
  );

  const sequencePending = useKeyboardLayer(context);
  useFirstDataLoad();
  useEmbeddingTick();
  useUpdateAutoCheck();
  usePrefetch();

  return (
    <div className="flex min-h-screen flex-col">
      <FocusView />
      <Header />
      <main className="flex-1">
        <Outlet />
      </main>
      <CommandPalette open={paletteOpen} onOpenChange={setPaletteOpen} context={context} />
      <ShortcutsHelp open={helpOpen} onOpenChange={setHelpOpen} />
      {sequencePending && <SequenceHint />}
      <FirstLoadProgress />
    </div>
  );
}
