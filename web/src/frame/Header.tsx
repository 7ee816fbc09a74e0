// The main frame's header: the product name, then the wide layout (page menu, "Nouveau", search,
// bell, pomodoro widget, "Outils", account menu) or, on narrow windows, search, bell, pomodoro
// widget and the side sheet "Menu". Until the frame has mounted it shows only the product name.
import * as Sheet from "@radix-ui/react-dialog";
import { LogOut, Menu as MenuIcon, X } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { getUser } from "../store";
import { Button } from "../ui/Button";
import { useMounted } from "../ui/useMounted";
import { Avatar } from "./Avatar";
import {
  AccountMenu,
  NavigationList,
  NewMenu,
  NotificationBell,
  PageMenu,
  PomodoroWidget,
  SearchButton,
  ToolRows,
  ToolsMenu,
} from "./menus";

/** The signed-in user's address, read once from the backend session when the frame mounts. */
function useUserEmail(): string | null {
  const [email, setEmail] = useState<string | null>(null);
  useEffect(() => {
    let active = true;
    (async () => {
      try {
        const { user } = await getUser();
        if (active) setEmail(user?.email ?? null);
      } catch (error) {
        console.warn("[Layout] user not read:", error);
      }
    })();
    return () => {
      active = false;
    };
  }, []);
  return email;
}

function NarrowMenu({ email }: { email: string | null }) {
  const [open, setOpen] = useState(false);
  const close = () => setOpen(false);
  return (
    <Sheet.Root open={open} onOpenChange={setOpen}>
      <Sheet.Trigger asChild>
        <Button variant="ghost" size="icon" aria-label="Menu">
          <MenuIcon aria-hidden />
        </Button>
      </Sheet.Trigger>
      <Sheet.Portal>
        <Sheet.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <Sheet.Content className="fixed inset-y-0 right-0 z-50 flex w-80 max-w-full flex-col gap-4 overflow-y-auto border-l bg-background p-4 shadow-lg">
          <div className="flex items-center justify-between">
            <Sheet.Title className="text-lg font-semibold">Menu</Sheet.Title>
            <Sheet.Close className="rounded-sm opacity-70 hover:opacity-100" aria-label="Close">
              <X className="size-4" aria-hidden />
            </Sheet.Close>
          </div>
          <Sheet.Description className="sr-only">Navigation et outils</Sheet.Description>
          <section>
            <h2 className="mb-2 text-xs font-semibold text-muted-foreground">NAVIGATION</h2>
            <NavigationList onPick={close} />
          </section>
          <Link
            to="/profile"
            onClick={close}
            className="flex items-center gap-3 rounded-md border p-3 hover:bg-accent"
          >
            <Avatar email={email} size={40} />
            <div className="min-w-0">
              <div className="text-sm font-medium">Profil</div>
              <div className="truncate text-xs text-muted-foreground">{email}</div>
            </div>
          </Link>
          <section>
            <h2 className="mb-2 text-xs font-semibold text-muted-foreground">OUTILS</h2>
            <ToolRows narrow />
          </section>
          <Button asChild variant="ghost" className="justify-start text-red-600">
            <Link to="/logout" onClick={close}>
              <LogOut aria-hidden />
              Se déconnecter
            </Link>
          </Button>
        </Sheet.Content>
      </Sheet.Portal>
    </Sheet.Root>
  );
}

export function Header() {
  const mounted = useMounted();
  const email = useUserEmail();
  return (
    <header className="sticky top-0 z-40 border-b bg-background/95 backdrop-blur">
      <div className="mx-auto flex h-14 max-w-7xl items-center gap-2 px-4">
        <Link to="/dashboard" className="mr-2 text-lg font-bold">
          Orvanta
        </Link>
        {mounted && (
          <>
            <div className="hidden flex-1 items-center gap-2 md:flex" data-layout="wide">
              <PageMenu />
              <NewMenu />
              <div className="ml-auto flex items-center gap-1">
                <SearchButton />
                <NotificationBell />
                <PomodoroWidget />
                <ToolsMenu />
                <AccountMenu email={email} />
              </div>
            </div>
            <div className="ml-auto flex items-center gap-1 md:hidden" data-layout="narrow">
              <SearchButton narrow />
              <NotificationBell />
              <PomodoroWidget />
              <NarrowMenu email={email} />
            </div>
          </>
        )}
      </div>
    </header>
  );
}
