// The application's page table as plain data: every route, the frame it sits in, the module that
// draws it, its document head, and what the main frame derives from it: the navigation list, the
// navigation commands and their "g" keys, the screens prefetched from it, and whether it waits for
// a session. The router, the frame, the static export (one prerendered page per route) and the
// tests all read this one table; it imports nothing so the build tooling can load it too.

/** Source modules of the screens, relative to src/ and without extension. */
export const screenModules = [
  "frame/public/LandingPage",
  "frame/public/OfflinePage",
  "frame/public/TermsPage",
  "frame/public/PrivacyPage",
  "frame/public/CookiesPage",
  "frame/NotFoundPage",
  "features/insight/DashboardPage",
  "features/insight/AnalyticsPage",
  "features/insight/EmbeddingsPage",
  "features/tasks/TasksPage",
  "features/notes/NotesPage",
  "features/notes/QuickCapturePage",
  "features/planning/CalendarPage",
  "features/planning/KanbanPage",
  "features/planning/PomodoroPage",
  "features/organisation/TagsPage",
  "features/organisation/TemplatesPage",
  "features/account/LoginPage",
  "features/account/SignupPage",
  "features/account/VerifyEmailPage",
  "features/account/AuthCallbackPage",
  "features/account/LogoutPage",
  "features/account/ProfilePage",
  "features/account/DebugPage",
  "features/account/AdminDatabasePage",
] as const;

export type ScreenModule = (typeof screenModules)[number];

/** "main": inside the signed-in main frame; "public": root frame only. */
export type PageFrame = "main" | "public";

/** Names of the navigation icons (the frame maps them to drawings). */
export type NavigationIcon =
  | "dashboard"
  | "tasks"
  | "notes"
  | "calendar"
  | "kanban"
  | "analytics"
  | "pomodoro"
  | "tags"
  | "embeddings";

/** A page's row in the main frame's navigation list. */
export interface NavigationRow {
  label: string;
  /** The attribute the dashboard's guided tour points at. */
  tourAnchor: string;
  icon: NavigationIcon;
}

/** A command palette entry that opens the page, optionally bound to "g" then `sequence`. */
export interface PageCommand {
  name: string;
  label: string;
  keywords: readonly string[];
  sequence?: string;
}

export interface PageEntry {
  path: string;
  frame: PageFrame;
  module: ScreenModule;
  /** The main heading the screen shows (what a visitor sees first). */
  heading: string;
  /** Document title when the page replaces the default one. */
  title?: string;
  /** Document description when the page replaces the default one. */
  description?: string;
  /** Listed in the navigation menus, in table order. */
  nav?: NavigationRow;
  /** Palette entries (and "g" keys) that open this page, in table order. */
  commands?: readonly PageCommand[];
  /** Shown only once a session is found (the others rely on the backend refusing data). */
  guarded?: boolean;
  /** Pages fetched ahead a moment after this one opens. */
  prefetch?: readonly string[];
}

export const DEFAULT_TITLE = "Orvanta - Assistant Productivité IA";
export const DEFAULT_DESCRIPTION =
  "Assistant intelligent de productivité avec génération IA de tâches et suggestions";

export const pages: readonly PageEntry[] = [
  { path: "/", frame: "public", module: "frame/public/LandingPage", heading: "Votre assistant de" },
  {
    path: "/dashboard",
    frame: "main",
    module: "features/insight/DashboardPage",
    heading: "Dashboard",
    nav: { label: "Dashboard", tourAnchor: "dashboard", icon: "dashboard" },
    commands: [
      {
        name: "nav-dashboard",
        label: "Go to Dashboard",
        keywords: ["home", "dashboard", "overview"],
        sequence: "d",
      },
    ],
    guarded: true,
    prefetch: ["/tasks", "/notes", "/calendar", "/analytics"],
  },
  {
    path: "/tasks",
    frame: "main",
    module: "features/tasks/TasksPage",
    heading: "Mes Tâches",
    nav: { label: "Tasks", tourAnchor: "tasks", icon: "tasks" },
    commands: [
      {
        name: "nav-tasks",
        label: "Go to Tasks",
        keywords: ["tasks", "todos", "checklist"],
        sequence: "t",
      },
    ],
    prefetch: ["/dashboard", "/calendar", "/kanban", "/notes"],
  },
  {
    path: "/notes",
    frame: "main",
    module: "features/notes/NotesPage",
    heading: "Mes Notes",
    nav: { label: "Notes", tourAnchor: "notes", icon: "notes" },
    commands: [
      {
        name: "nav-notes",
        label: "Go to Notes",
        keywords: ["notes", "documents", "writing"],
        sequence: "n",
      },
    ],
    prefetch: ["/dashboard", "/tasks", "/templates"],
  },
  {
    path: "/calendar",
    frame: "main",
    module: "features/planning/CalendarPage",
    heading: "Calendrier",
    nav: { label: "Calendar", tourAnchor: "calendar", icon: "calendar" },
    commands: [
      {
        name: "nav-calendar",
        label: "Go to Calendar",
        keywords: ["calendar", "schedule", "events"],
        sequence: "c",
      },
    ],
    prefetch: ["/tasks", "/dashboard", "/pomodoro"],
  },
  {
    path: "/kanban",
    frame: "main",
    module: "features/planning/KanbanPage",
    heading: "Kanban Board",
    nav: { label: "Kanban", tourAnchor: "kanban", icon: "kanban" },
    commands: [
      {
        name: "nav-kanban",
        label: "Go to Kanban",
        keywords: ["kanban", "board", "columns"],
        sequence: "k",
      },
    ],
    prefetch: ["/tasks", "/dashboard"],
  },
  {
    path: "/analytics",
    frame: "main",
    module: "features/insight/AnalyticsPage",
    heading: "Analytics",
    title: "Analytics | Orvanta",
    description: "Visualisez vos statistiques de productivité",
    nav: { label: "Analytics", tourAnchor: "analytics", icon: "analytics" },
    commands: [
      {
        name: "nav-analytics",
        label: "Go to Analytics",
        keywords: ["analytics", "stats", "insights", "reports"],
        sequence: "a",
      },
    ],
    prefetch: ["/dashboard", "/tasks", "/notes"],
  },
  {
    path: "/pomodoro",
    frame: "main",
    module: "features/planning/PomodoroPage",
    heading: "Statistiques Pomodoro",
    nav: { label: "Pomodoro", tourAnchor: "pomodoro", icon: "pomodoro" },
    commands: [
      {
        name: "nav-pomodoro",
        label: "Go to Pomodoro",
        keywords: ["pomodoro", "timer", "focus"],
        sequence: "p",
      },
    ],
    prefetch: ["/dashboard", "/tasks", "/calendar"],
  },
  {
    path: "/tags",
    frame: "main",
    module: "features/organisation/TagsPage",
    heading: "Tag Management",
    nav: { label: "Tags", tourAnchor: "tags", icon: "tags" },
  },
  {
    path: "/embeddings",
    frame: "main",
    module: "features/insight/EmbeddingsPage",
    heading: "Gestion des Embeddings",
    nav: { label: "Embeddings", tourAnchor: "embeddings", icon: "embeddings" },
  },
  {
    path: "/templates",
    frame: "main",
    module: "features/organisation/TemplatesPage",
    heading: "Templates de Projets",
    commands: [
      {
        name: "nav-templates",
        label: "Go to Templates",
        keywords: ["templates", "projects", "ai"],
        sequence: "m",
      },
    ],
    prefetch: ["/notes", "/dashboard", "/tasks"],
  },
  {
    path: "/profile",
    frame: "main",
    module: "features/account/ProfilePage",
    heading: "Mon Profil",
    // The settings live on the profile screen (there is no /settings), so "Go to Settings" opens it.
    commands: [
      {
        name: "nav-settings",
        label: "Go to Settings",
        keywords: ["settings", "preferences", "config"],
        sequence: "s",
      },
      { name: "nav-profile", label: "Go to Profile", keywords: ["profile", "account", "user"] },
    ],
  },
  { path: "/debug", frame: "main", module: "features/account/DebugPage", heading: "Debug Tools" },
  {
    path: "/admin/database",
    frame: "main",
    module: "features/account/AdminDatabasePage",
    heading: "Performance Base de Données",
  },
  { path: "/login", frame: "public", module: "features/account/LoginPage", heading: "Connexion" },
  {
    path: "/signup",
    frame: "public",
    module: "features/account/SignupPage",
    heading: "Créer un compte",
  },
  {
    path: "/verify-email",
    frame: "public",
    module: "features/account/VerifyEmailPage",
    heading: "Email manquant",
  },
  {
    path: "/auth/callback",
    frame: "public",
    module: "features/account/AuthCallbackPage",
    heading: "Authenticating...",
  },
  {
    path: "/logout",
    frame: "public",
    module: "features/account/LogoutPage",
    heading: "Déconnexion",
  },
  {
    path: "/quick-capture",
    frame: "public",
    module: "features/notes/QuickCapturePage",
    heading: "Quick Capture Task",
  },
  {
    path: "/offline",
    frame: "public",
    module: "frame/public/OfflinePage",
    heading: "Vous êtes hors ligne",
  },
  {
    path: "/terms",
    frame: "public",
    module: "frame/public/TermsPage",
    heading: "Conditions Générales d'Utilisation",
    title: "Conditions d'Utilisation | Orvanta",
  },
  {
    path: "/privacy",
    frame: "public",
    module: "frame/public/PrivacyPage",
    heading: "Politique de Confidentialité",
    title: "Politique de Confidentialité | Orvanta",
  },
  {
    path: "/cookies",
    frame: "public",
    module: "frame/public/CookiesPage",
    heading: "Politique des Cookies",
    title: "Politique des Cookies | Orvanta",
  },
];

/** The page shown for addresses that match no route after in-app navigation. */
export const notFoundPage: PageEntry = {
  path: "/404",
  frame: "public",
  module: "frame/NotFoundPage",
  heading: "404",
  title: "404: This page could not be found.",
};

// What the main frame derives from the table. Each takes the table so tests can feed their own.

/** Paths that wait for a session before their screen shows. */
export function guardedPaths(table: readonly PageEntry[] = pages): string[] {
  return table.filter((page) => page.guarded).map((page) => page.path);
}

/** The navigation list, in table order. */
export function navigationRows(
  table: readonly PageEntry[] = pages,
): (NavigationRow & { path: string })[] {
  return table.flatMap((page) => (page.nav ? [{ ...page.nav, path: page.path }] : []));
}

/** The palette's navigation entries with the route each opens, in table order. */
export function navigationCommands(
  table: readonly PageEntry[] = pages,
): (PageCommand & { route: string })[] {
  return table.flatMap((page) =>
    (page.commands ?? []).map((command) => ({ ...command, route: page.path })),
  );
}

/** The pages to fetch ahead once `path` is open (none for a path without a page). */
export function prefetchNeighbours(
  path: string,
  table: readonly PageEntry[] = pages,
): readonly string[] {
  return table.find((page) => page.path === path)?.prefetch ?? [];
}

/** The table entry for an address path, ignoring one trailing "/". */
export function findPage(pathname: string): PageEntry | undefined {
  const path = pathname.length > 1 ? pathname.replace(/\/$/, "") : pathname;
  return pages.find((page) => page.path === path);
}
