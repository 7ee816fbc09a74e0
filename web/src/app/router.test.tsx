// The route tree against the application's list of routes: every route exists, sits in the right
// frame, and loads its own screen lazily; unknown addresses fall back as the servers expect.
import { render, screen } from "@testing-library/react";
import { createMemoryRouter, type RouteObject } from "react-router";
import { RouterProvider } from "react-router/dom";
import { beforeAll, describe, expect, it } from "vitest";
import { readBootState, unknownPathShowsLanding } from "./boot";
import { findPage, pages } from "./pages";
import { routes } from "./router";

// The first import of a screen is transformed on demand, which can take a while on a cold run.
const LOAD_TIMEOUT_MS = 10_000;

// A backend nobody answers at, and a stored session that has not expired: the screens and the
// dashboard's session guard find a signed-in user without asking the network.
beforeAll(() => {
  window.__ORVANTA_CONFIG__ = { supabaseUrl: "http://127.0.0.1:9", supabaseAnonKey: "anon" };
  const expiresAt = Math.floor(Date.now() / 1000) + 3600;
  localStorage.setItem(
    "sb-auth-token",
    JSON.stringify({
      access_token: "token",
      refresh_token: "refresh",
      token_type: "bearer",
      expires_in: 3600,
      expires_at: expiresAt,
      user: {
        id: "00000000-0000-4000-8000-000000000001",
        email: "ada@example.com",
        aud: "authenticated",
      },
    }),
  );
});

const mainFrameRoutes = [
  "/dashboard",
  "/tasks",
  "/notes",
  "/calendar",
  "/kanban",
  "/analytics",
  "/pomodoro",
  "/tags",
  "/embeddings",
  "/templates",
  "/profile",
  "/debug",
  "/admin/database",
];
const publicRoutes = [
  "/",
  "/login",
  "/signup",
  "/verify-email",
  "/auth/callback",
  "/logout",
  "/quick-capture",
  "/offline",
  "/terms",
  "/privacy",
  "/cookies",
];

/** Every page route of the tree with whether a lazily loaded layout (the main frame) holds it. */
function pageRoutes(tree: RouteObject[], inLazyLayout = false): Map<string, boolean> {
  const found = new Map<string, boolean>();
  for (const route of tree) {
    if (route.children) {
      const isLayout = !route.path || route.path === "/";
      const nested = pageRoutes(route.children, inLazyLayout || (isLayout && !!route.lazy));
      nested.forEach((value, key) => found.set(key, value));
    } else if (route.index) {
      found.set("/", inLazyLayout);
    } else if (route.path && route.path !== "*") {
      found.set(route.path, inLazyLayout);
    }
  }
  return found;
}

function renderAt(path: string) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  render(<RouterProvider router={router} />);
  return router;
}

describe("route tree", () => {
  it("holds exactly the application's routes, the signed-in ones inside the main frame", () => {
    const found = pageRoutes(routes);
    expect([...found.keys()].sort()).toEqual([...mainFrameRoutes, ...publicRoutes].sort());
    for (const path of mainFrameRoutes) expect(found.get(path), path).toBe(true);
    for (const path of publicRoutes) expect(found.get(path), path).toBe(false);
  });

  it("loads every screen lazily, as a component of its own", async () => {
    const leaves = routes[0].children!.flatMap((route) => route.children ?? [route]);
    const lazyLeaves = leaves.filter((route) => route.path !== "*");
    expect(lazyLeaves).toHaveLength(pages.length);
    const components = new Set<unknown>();
    for (const route of lazyLeaves) {
      expect(route.Component, route.path).toBeUndefined();
      expect(typeof route.lazy, route.path).toBe("function");
      const loaded = await (route.lazy as () => Promise<{ Component: unknown }>)();
      expect(typeof loaded.Component, route.path).toBe("function");
      components.add(loaded.Component);
    }
    expect(components.size).toBe(pages.length);
    // The first import of each screen transforms its libraries (the editor, charts, the calendar).
  }, 60_000);

  it.each(pages.map((page) => [page.path, page] as const))(
    "renders %s with its heading in its frame",
    async (path, page) => {
      renderAt(path);
      expect(
        await screen.findByRole(
          "heading",
          { level: 1, name: new RegExp(page.heading) },
          { timeout: LOAD_TIMEOUT_MS },
        ),
      ).toBeVisible();
      const header = screen.queryByRole("link", { name: "Orvanta" });
      if (page.frame === "main") expect(header).toBeInTheDocument();
      else expect(header).not.toBeInTheDocument();
    },
  );

  it("matches a route with or without its trailing slash", () => {
    expect(findPage("/tasks/")?.path).toBe("/tasks");
    expect(findPage("/admin/database/")?.path).toBe("/admin/database");
    expect(findPage("/TASKS")).toBeUndefined();
  });
});

describe("addresses without a page", () => {
  it.each([
    // served page, address at start, address now, landing?
    ["/", "/settings", "/settings", true],
    ["/", "/settings", "/elsewhere", false], // reached by in-app navigation
    ["/404", "/404.html", "/404.html", false], // the not-found document itself
    ["/tasks", "/tasks", "/nowhere", false],
  ])("served %s, opened at %s, now at %s: landing %s", (servedPage, path, now, landing) => {
    expect(unknownPathShowsLanding(now, { servedPage, path })).toBe(landing);
  });

  it("reads the served page from the document's marker, the entry page without one", () => {
    const doc = document.implementation.createHTMLDocument();
    expect(readBootState(doc).servedPage).toBe("/");
    doc.head.innerHTML = '<meta name="orvanta-page" content="/tasks">';
    expect(readBootState(doc).servedPage).toBe("/tasks");
  });

  it("treats addresses as case-sensitive", async () => {
    const router = renderAt("/login");
    await screen.findByRole("heading", { name: "Connexion" }, { timeout: LOAD_TIMEOUT_MS });
    await router.navigate("/TASKS");
    expect(
      await screen.findByText("This page could not be found.", {}, { timeout: LOAD_TIMEOUT_MS }),
    ).toBeVisible();
  });

  it("shows the not-found page after in-app navigation to an unknown address", async () => {
    const router = renderAt("/login");
    await screen.findByRole("heading", { name: "Connexion" }, { timeout: LOAD_TIMEOUT_MS });
    await router.navigate("/settings");
    expect(
      await screen.findByText("This page could not be found.", {}, { timeout: LOAD_TIMEOUT_MS }),
    ).toBeVisible();
    expect(document.title).toBe("404: This page could not be found.");
  });
});
