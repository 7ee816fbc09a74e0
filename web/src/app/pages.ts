// The application's page table as plain data: every route, the frame it sits in, the module that
// draws it and its document head. The router, the static export (one prerendered page per route)
// and the tests all read this one table; it imports nothing so the build tooling can load it too.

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
  },
  { path: "/tasks", frame: "main", module: "features/tasks/TasksPage", heading: "Mes Tâches" },
  { path: "/notes", frame: "main", module: "features/notes/NotesPage", heading: "Mes Notes" },
  {
    path: "/calendar",
    frame: "main",
    module: "features/planning/CalendarPage",
    heading: "Calendrier",
  },
  {
    path: "/kanban",
    frame: "main",
    module: "features/planning/KanbanPage",
    heading: "Kanban Board",
  },
  {
    path: "/analytics",
    frame: "main",
    module: "features/insight/AnalyticsPage",
    heading: "Analytics",
    title: "Analytics | Orvanta",
    description: "Visualisez vos statistiques de productivité",
  },
  {
    path: "/pomodoro",
    frame: "main",
    module: "features/planning/PomodoroPage",
    heading: "Statistiques Pomodoro",
  },
  {
    path: "/tags",
    frame: "main",
    module: "features/organisation/TagsPage",
    heading: "Tag Management",
  },
  {
    path: "/embeddings",
    frame: "main",
    module: "features/insight/EmbeddingsPage",
    heading: "Gestion des Embeddings",
  },
  {
    path: "/templates",
    frame: "main",
    module: "features/organisation/TemplatesPage",
    heading: "Templates de Projets",
  },
  {
    path: "/profile",
    frame: "main",
    module: "features/account/ProfilePage",
    heading: "Mon Profil",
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

/** The table entry for an address path, ignoring one trailing "/". */
export function findPage(pathname: string): PageEntry | undefined {
  const path = pathname.length > 1 ? pathname.replace(/\/$/, "") : pathname;
  return pages.find((page) => page.path === path);
}
