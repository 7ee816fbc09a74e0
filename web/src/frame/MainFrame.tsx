// The main frame around the signed-in screens: the header with the product name and the
// navigation list, then the screen. Tools, menus and background services join it as they are built.
import { NavLink, Link, Outlet } from "react-router";
import { cn } from "../ui/cn";
import { navigationEntries } from "./navigation";

export default function MainFrame() {
  return (
    <div className="flex min-h-screen flex-col">
      <header className="sticky top-0 z-40 border-b bg-background/95 backdrop-blur">
        <div className="mx-auto flex h-14 max-w-7xl items-center gap-6 px-4">
          <Link to="/dashboard" className="text-lg font-bold">
            Orvanta
          </Link>
          <nav aria-label="Navigation" className="flex items-center gap-1 overflow-x-auto">
            {navigationEntries.map(({ label, path, tourAnchor, icon: Icon }) => (
              <NavLink
                key={path}
                to={path}
                data-tour={tourAnchor}
                className={({ isActive }) =>
                  cn(
                    "flex items-center gap-1.5 rounded-md px-2.5 py-1.5 text-sm transition-colors",
                    isActive
                      ? "bg-accent font-medium text-accent-foreground"
                      : "text-muted-foreground hover:text-foreground",
                  )
                }
              >
                <Icon className="size-4" aria-hidden />
                {label}
              </NavLink>
            ))}
          </nav>
        </div>
      </header>
      <main className="flex-1">
        <Outlet />
      </main>
    </div>
  );
}
