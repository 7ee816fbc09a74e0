// What the main frame derives from the page table: the guarded paths, the navigation rows, the
// navigation commands with their "g" keys and the prefetch neighbours, on the real table and on a
// small one of its own.
import { describe, expect, it } from "vitest";
import {
  guardedPaths,
  navigationCommands,
  navigationRows,
  pages,
  prefetchNeighbours,
  type PageEntry,
} from "./pages";

const page = (path: string, extra: Partial<PageEntry> = {}): PageEntry => ({
  path,
  frame: "main",
  module: "features/tasks/TasksPage",
  heading: path,
  ...extra,
});

const small: PageEntry[] = [
  page("/a", { guarded: true, prefetch: ["/b"] }),
  page("/b", { nav: { label: "B", tourAnchor: "b", icon: "tasks" } }),
  page("/c", {
    nav: { label: "C", tourAnchor: "c", icon: "notes" },
    commands: [
      { name: "go-c", label: "Go to C", keywords: ["c"], sequence: "c" },
      { name: "go-c2", label: "C again", keywords: [] },
    ],
    guarded: true,
  }),
];

describe("page table derivation", () => {
  it.each([
    ["guarded paths", () => guardedPaths(small), ["/a", "/c"]],
    [
      "navigation rows",
      () => navigationRows(small).map((r) => [r.path, r.label, r.tourAnchor]),
      [
        ["/b", "B", "b"],
        ["/c", "C", "c"],
      ],
    ],
    [
      "navigation commands",
      () => navigationCommands(small).map((c) => [c.name, c.route, c.sequence]),
      [
        ["go-c", "/c", "c"],
        ["go-c2", "/c", undefined],
      ],
    ],
    ["prefetch of a page", () => prefetchNeighbours("/a", small), ["/b"]],
    ["prefetch of a page without", () => prefetchNeighbours("/b", small), []],
    ["prefetch of an unknown path", () => prefetchNeighbours("/zzz", small), []],
  ] as const)("%s", (_, derive, expected) => {
    expect(derive()).toEqual(expected);
  });
});

describe("the application's table", () => {
  it.each([
    ["guarded paths", () => guardedPaths(), ["/dashboard"]],
    [
      "navigation list",
      () => navigationRows().map((r) => `${r.label} ${r.path} ${r.tourAnchor}`),
      [
        "Dashboard /dashboard dashboard",
        "Tasks /tasks tasks",
        "Notes /notes notes",
        "Calendar /calendar calendar",
        "Kanban /kanban kanban",
        "Analytics /analytics analytics",
        "Pomodoro /pomodoro pomodoro",
        "Tags /tags tags",
        "Embeddings /embeddings embeddings",
      ],
    ],
    [
      "navigation commands",
      () => navigationCommands().map((c) => `${c.name} ${c.route} ${c.sequence ?? "-"}`),
      [
        "nav-dashboard /dashboard d",
        "nav-tasks /tasks t",
        "nav-notes /notes n",
        "nav-calendar /calendar c",
        "nav-kanban /kanban k",
        "nav-analytics /analytics a",
        "nav-pomodoro /pomodoro p",
        "nav-templates /templates m",
        "nav-settings /profile s",
        "nav-profile /profile -",
      ],
    ],
    [
      "prefetch from /dashboard",
      () => prefetchNeighbours("/dashboard"),
      ["/tasks", "/notes", "/calendar", "/analytics"],
    ],
    [
      "prefetch from /tasks",
      () => prefetchNeighbours("/tasks"),
      ["/dashboard", "/calendar", "/kanban", "/notes"],
    ],
    [
      "prefetch from /notes",
      () => prefetchNeighbours("/notes"),
      ["/dashboard", "/tasks", "/templates"],
    ],
    [
      "prefetch from /calendar",
      () => prefetchNeighbours("/calendar"),
      ["/tasks", "/dashboard", "/pomodoro"],
    ],
    ["prefetch from /kanban", () => prefetchNeighbours("/kanban"), ["/tasks", "/dashboard"]],
    [
      "prefetch from /analytics",
      () => prefetchNeighbours("/analytics"),
      ["/dashboard", "/tasks", "/notes"],
    ],
    [
      "prefetch from /pomodoro",
      () => prefetchNeighbours("/pomodoro"),
      ["/dashboard", "/tasks", "/calendar"],
    ],
    [
      "prefetch from /templates",
      () => prefetchNeighbours("/templates"),
      ["/notes", "/dashboard", "/tasks"],
    ],
    ["prefetch from /tags", () => prefetchNeighbours("/tags"), []],
  ] as const)("%s", (_, derive, expected) => {
    expect(derive()).toEqual(expected);
  });

  it("names only pages of the table, and only main-frame pages in navigation", () => {
    const paths = new Set(pages.map((p) => p.path));
    for (const entry of pages) {
      for (const target of entry.prefetch ?? [])
        expect(paths, `${entry.path} → ${target}`).toContain(target);
      if (entry.nav || entry.commands) expect(entry.frame, entry.path).toBe("main");
    }
  });
});
