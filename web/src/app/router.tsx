// The route tree: every page of the table in app/pages.ts, each screen loaded lazily from its own
// chunk, the signed-in screens nested in the main frame (itself lazy), and a catch-all for
// addresses without a page. Pages the table marks `guarded` sit behind the session guard.
import type { ComponentType } from "react";
import type { RouteObject } from "react-router";
import RootFrame from "../frame/RootFrame";
import UnknownPath from "../frame/UnknownPath";
import { PageLoading } from "../ui/PageLoading";
import { pages, type PageEntry } from "./pages";
import { screenLoaders } from "./screens";

async function loadScreen(page: PageEntry): Promise<ComponentType> {
  const Screen = (await screenLoaders[page.module]()).default;
  if (!page.guarded) return Screen;
  const { SessionGuard } = await import("../features/account/SessionGuard");
  return function GuardedScreen() {
    return (
      <SessionGuard>
        <Screen />
      </SessionGuard>
    );
  };
}

function pageRoute(page: PageEntry): RouteObject {
  const lazy = async () => ({ Component: await loadScreen(page) });
  // Addresses are case-sensitive, as the servers' lookups are: "/TASKS" is not "/tasks".
  return page.path === "/" ? { index: true, lazy } : { path: page.path, caseSensitive: true, lazy };
}

export const routes: RouteObject[] = [
  {
    path: "/",
    Component: RootFrame,
    HydrateFallback: () => <PageLoading />,
    children: [
      ...pages.filter((page) => page.frame === "public").map(pageRoute),
      {
        lazy: async () => ({ Component: (await import("../frame/MainFrame")).default }),
        children: pages.filter((page) => page.frame === "main").map(pageRoute),
      },
      { path: "*", Component: UnknownPath },
    ],
  },
];
