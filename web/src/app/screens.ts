// The screen modules, one lazily loaded chunk each: the only place that imports a screen.
import type { ComponentType } from "react";
import type { ScreenModule } from "./pages";

export type ScreenLoader = () => Promise<{ default: ComponentType }>;

// Literal import() calls, one per screen, so the bundler gives each screen its own chunk.
export const screenLoaders: Record<ScreenModule, ScreenLoader> = {
  "frame/public/LandingPage": () => import("../frame/public/LandingPage"),
  "frame/public/OfflinePage": () => import("../frame/public/OfflinePage"),
  "frame/public/TermsPage": () => import("../frame/public/TermsPage"),
  "frame/public/PrivacyPage": () => import("../frame/public/PrivacyPage"),
  "frame/public/CookiesPage": () => import("../frame/public/CookiesPage"),
  "frame/NotFoundPage": () => import("../frame/NotFoundPage"),
  "features/insight/DashboardPage": () => import("../features/insight/DashboardPage"),
  "features/insight/AnalyticsPage": () => import("../features/insight/AnalyticsPage"),
  "features/insight/EmbeddingsPage": () => import("../features/insight/EmbeddingsPage"),
  "features/tasks/TasksPage": () => import("../features/tasks/TasksPage"),
  "features/notes/NotesPage": () => import("../features/notes/NotesPage"),
  "features/notes/QuickCapturePage": () => import("../features/notes/QuickCapturePage"),
  "features/planning/CalendarPage": () => import("../features/planning/CalendarPage"),
  "features/planning/KanbanPage": () => import("../features/planning/KanbanPage"),
  "features/planning/PomodoroPage": () => import("../features/planning/PomodoroPage"),
  "features/organisation/TagsPage": () => import("../features/organisation/TagsPage"),
  "features/organisation/TemplatesPage": () => import("../features/organisation/TemplatesPage"),
  "features/account/LoginPage": () => import("../features/account/LoginPage"),
  "features/account/SignupPage": () => import("../features/account/SignupPage"),
  "features/account/VerifyEmailPage": () => import("../features/account/VerifyEmailPage"),
  "features/account/AuthCallbackPage": () => import("../features/account/AuthCallbackPage"),
  "features/account/LogoutPage": () => import("../features/account/LogoutPage"),
  "features/account/ProfilePage": () => import("../features/account/ProfilePage"),
  "features/account/DebugPage": () => import("../features/account/DebugPage"),
  "features/account/AdminDatabasePage": () => import("../features/account/AdminDatabasePage"),
};
