// The route tree: every page of the table in app/pages.ts, each screen loaded lazily from its own
// chunk, the signed-in screens nested in the main frame (itself lazy), and a catch-all for
// addresses without a page.
import type { RouteObject } from "react-router";
import RootFrame from "../frame/RootFrame";
import UnknownPath from "../frame/UnknownPath";
import { PageLoading } from "../ui/PageLoading";
import { pages, type PageEntry } from "./pages";
import { screenLoaders } from "./screens";

function pageRoute(page: PageEntry): RouteObject {
  const lazy = async () => ({ Component: (await screenLoaders[page.module]()).default });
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
