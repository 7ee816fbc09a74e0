// The header's menus: the page menu (navigation list), "Nouveau", "Outils" and the account menu,
// the pomodoro widget, and the controls whose features come later (search, bell, install), shown
// disabled with a hint.
import {
  Bell,
  ChevronDown,
  LayoutGrid,
  LogOut,
  Plus,
  Search,
  Download,
  User,
  Wrench,
} from "lucide-react";
import { Link, NavLink, useLocation } from "react-router";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../ui/DropdownMenu";
import { Unavailable } from "../ui/Unavailable";
import { Avatar } from "./Avatar";
import { ConnectionBadge, CreditIndicator, SyncButton, ThemeToggle } from "./indicators";
import { navigationEntries } from "./navigation";

/** The navigation entry whose route is the path or a prefix of it followed by "/". */
export function currentEntry(pathname: string) {
  return navigationEntries.find(
    (entry) => pathname === entry.path || pathname.startsWith(`${entry.path}/`),
  );
}

export function PageMenu() {
  const { pathname } = useLocation();
  const current = currentEntry(pathname);
  const Icon = current?.icon ?? LayoutGrid;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="sm" data-testid="page-menu">
          <Icon aria-hidden />
          {current?.label ?? "Pages"}
          <ChevronDown aria-hidden />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        <DropdownMenuLabel>Navigation</DropdownMenuLabel>
        <NavigationList onMenu />
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

/** The navigation list as menu items (wide layout) or as plain links (side sheet). */
export function NavigationList({
  onMenu = false,
  onPick,
}: {
  onMenu?: boolean;
  onPick?: () => void;
}) {
  const { pathname } = useLocation();
  return (
    <nav aria-label="Navigation" className={cn(!onMenu && "flex flex-col gap-1")}>
      {navigationEntries.map(({ label, path, tourAnchor, icon: Icon }) => {
        const link = (
          <NavLink
            key={path}
            to={path}
            data-tour={tourAnchor}
            onClick={onPick}
            aria-current={pathname === path ? "page" : undefined}
            className={cn(
              "flex items-center gap-2 rounded-md px-2 py-1.5 text-sm",
              pathname === path
                ? "bg-accent font-medium text-accent-foreground"
                : "hover:bg-accent/60",
            )}
          >
            <Icon className="size-4" aria-hidden />
            {label}
          </NavLink>
        );
        return onMenu ? (
          <DropdownMenuItem key={path} asChild className="p-0">
            {link}
          </DropdownMenuItem>
        ) : (
          link
        );
      })}
    </nav>
  );
}

export function NewMenu() {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button size="sm">
          <Plus aria-hidden />
          Nouveau
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        <DropdownMenuItem asChild>
          <Link to="/tasks">Tâche</Link>
        </DropdownMenuItem>
        <DropdownMenuItem asChild>
          <Link to="/notes">Note</Link>
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function SearchButton({ narrow = false }: { narrow?: boolean }) {
  return (
    <Unavailable hint="La recherche sémantique arrive bientôt">
      <Button
        variant="ghost"
        size="icon"
        disabled
        data-tour="search"
        title={narrow ? "Recherche sémantique IA" : "Recherche sémantique IA (⌘K)"}
      >
        <Search aria-hidden />
      </Button>
    </Unavailable>
  );
}

export function NotificationBell() {
  return (
    <Unavailable hint="Les notifications arrivent bientôt">
      <Button variant="ghost" size="icon" disabled aria-label="Notifications">
        <Bell aria-hidden />
      </Button>
    </Unavailable>
  );
}

export { PomodoroWidget } from "../features/planning/pomodoro/PomodoroWidget";

export function InstallButton() {
  return (
    <Unavailable hint="L'installation de l'application arrive bientôt">
      <Button variant="outline" size="sm" disabled>
        <Download aria-hidden />
        Installer
      </Button>
    </Unavailable>
  );
}

function ToolRow({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 px-2 py-1.5 text-sm">
      <span className="text-muted-foreground">{label}</span>
      {children}
    </div>
  );
}

/** The tool rows; the wide layout shows them in the "Outils" menu, the narrow one in the sheet. */
export function ToolRows({ narrow = false }: { narrow?: boolean }) {
  return (
    <>
      <ToolRow label="Crédits IA">
        <CreditIndicator narrow={narrow} />
      </ToolRow>
      <ToolRow label={narrow ? "Status" : "Connexion"}>
        <ConnectionBadge />
      </ToolRow>
      <ToolRow label={narrow ? "Sync" : "Synchronisation"}>
        <SyncButton />
      </ToolRow>
      <ToolRow label="Thème">
        <ThemeToggle />
      </ToolRow>
      <div className="px-2 py-1.5">
        <InstallButton />
      </div>
    </>
  );
}

export function ToolsMenu() {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="sm">
          <Wrench aria-hidden />
          Outils
        </Button>
      </DropdownMenuTrigger>
      {/* The rows hold their own controls, so the panel is a plain container, not menu items. */}
      <DropdownMenuContent align="end" className="w-64">
        <ToolRows />
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function AccountMenu({ email }: { email: string | null }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          aria-label="Mon compte"
          className="rounded-full focus-visible:ring-2 focus-visible:ring-ring"
        >
          <Avatar email={email} size={32} />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuLabel>
          <div>Mon compte</div>
          <div className="text-xs font-normal text-muted-foreground" data-testid="account-email">
            {email}
          </div>
        </DropdownMenuLabel>
        <DropdownMenuSeparator />
        <DropdownMenuItem asChild>
          <Link to="/profile" data-tour="settings">
            <User aria-hidden />
            Profil
          </Link>
        </DropdownMenuItem>
        <DropdownMenuItem asChild className="text-red-600 focus:text-red-600">
          <Link to="/logout">
            <LogOut aria-hidden />
            Se déconnecter
          </Link>
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
