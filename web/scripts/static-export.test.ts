// @vitest-environment node
// The static export: config.js in the agreed form, one page per route with its own head and the
// preload hints of exactly its screen's chunks, and the not-found pages.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { notFoundPage, pages } from "../src/app/pages.ts";
import {
  configScript,
  exportPages,
  pageFileName,
  renderPage,
  settingsFromEnv,
  withConfigScript,
  type ChunkInfo,
} from "./static-export.ts";

const SRC = "/repo/web/src";
const shell = withConfigScript(
  readFileSync(new URL("../index.html", import.meta.url), "utf8").replace(
    '<script type="module" src="/src/main.tsx"></script>',
    '<script type="module" crossorigin src="/assets/index-A.js"></script>',
  ),
);

function chunk(fileName: string, source: string | null, imports: string[] = []): ChunkInfo {
  return {
    fileName,
    facadeModuleId: source && `${SRC}/${source}`,
    imports,
    isEntry: source === "main.tsx",
  };
}

// A small build: the entry with the framework, two screens sharing a helper chunk with the
// main frame, and one chunk per remaining screen.
function fakeBuild(): Map<string, ChunkInfo> {
  const chunks = [
    chunk("assets/index-A.js", "main.tsx", ["assets/framework-F.js"]),
    chunk("assets/framework-F.js", null),
    chunk("assets/MainFrame-M.js", "frame/MainFrame.tsx", [
      "assets/icons-I.js",
      "assets/framework-F.js",
    ]),
    chunk("assets/icons-I.js", null),
    chunk("assets/TasksPage-T.js", "features/tasks/TasksPage.tsx", ["assets/placeholder-P.js"]),
    chunk("assets/placeholder-P.js", null, ["assets/framework-F.js"]),
    ...pages
      .filter((page) => page.module !== "features/tasks/TasksPage")
      .concat(notFoundPage)
      .map((page) => chunk(`assets/${page.module.split("/").pop()}-X.js`, `${page.module}.tsx`)),
  ];
  return new Map(chunks.map((c) => [c.fileName, c]));
}

function preloads(html: string): string[] {
  return [...html.matchAll(/<link rel="modulepreload" crossorigin href="([^"]+)">/g)].map(
    (match) => match[1],
  );
}

describe("config.js", () => {
  it("carries the three settings in the agreed form, empty when unset", () => {
    const env = {
      VITE_SUPABASE_URL: "http://127.0.0.1:5400",
      VITE_SUPABASE_ANON_KEY: "eyJ.anon",
      VITE_API_BASE_URL: "http://127.0.0.1:5400",
    };
    expect(configScript(settingsFromEnv(env))).toBe(
      'window.__ORVANTA_CONFIG__ = {"supabaseUrl": "http://127.0.0.1:5400", ' +
        '"supabaseAnonKey": "eyJ.anon", "apiBaseUrl": "http://127.0.0.1:5400"};\n',
    );
    expect(configScript(settingsFromEnv({}))).toBe(
      'window.__ORVANTA_CONFIG__ = {"supabaseUrl": "", "supabaseAnonKey": "", "apiBaseUrl": ""};\n',
    );
  });

  it("keeps any value inert inside the script", () => {
    const hostile = 'x"; alert(1); "</script><script>';
    const script = configScript({ supabaseUrl: hostile, supabaseAnonKey: "", apiBaseUrl: "" });
    expect(script).not.toContain("</script>");
    const window: { __ORVANTA_CONFIG__?: { supabaseUrl: string } } = {};
    new Function("window", script)(window);
    expect(window.__ORVANTA_CONFIG__?.supabaseUrl).toBe(hostile);
  });

  it("is loaded before the application bundle", () => {
    expect(shell.indexOf('<script src="/config.js"></script>')).toBeGreaterThan(0);
    expect(shell.indexOf('<script src="/config.js"></script>')).toBeLessThan(
      shell.indexOf('<script type="module"'),
    );
  });
});

describe("prerendered pages", () => {
  it.each([
    ["/", "index.html"],
    ["/tasks", "tasks/index.html"],
    ["/admin/database", "admin/database/index.html"],
    ["/auth/callback/", "auth/callback/index.html"],
  ])("%s is written to %s", (path, file) => {
    expect(pageFileName(path)).toBe(file);
  });

  it("writes a page per route and the not-found pages", () => {
    const files = exportPages(shell, fakeBuild(), SRC);
    expect([...files.keys()].sort()).toEqual(
      [
        ...pages.map((page) => pageFileName(page.path)),
        "404.html",
        "404/index.html",
        "_not-found/index.html",
      ].sort(),
    );
    for (const [file, html] of files) {
      expect(html, file).toContain('<script src="/config.js"></script>');
      expect(html, file).toContain('src="/assets/index-A.js"');
    }
  });

  it("gives each page its marker, head and the chunks of its screen, not those of the shell", () => {
    const files = exportPages(shell, fakeBuild(), SRC);
    const tasks = files.get("tasks/index.html")!;
    expect(tasks).toContain('<meta name="orvanta-page" content="/tasks">');
    expect(preloads(tasks).sort()).toEqual(
      [
        "/assets/TasksPage-T.js",
        "/assets/placeholder-P.js",
        "/assets/MainFrame-M.js",
        "/assets/icons-I.js",
      ].sort(),
    );
    const login = files.get("login/index.html")!;
    expect(preloads(login)).toEqual(["/assets/LoginPage-X.js"]); // outside the main frame

    const analytics = files.get("analytics/index.html")!;
    expect(analytics).toContain("<title>Analytics | Orvanta</title>");
    expect(analytics).toContain(
      '<meta name="description" content="Visualisez vos statistiques de productivité"',
    );
    const notFound = files.get("404.html")!;
    expect(notFound).toContain("<title>404: This page could not be found.</title>");
    expect(notFound).toContain('<meta name="orvanta-page" content="/404">');
    expect(files.get("index.html")).toContain("<title>Orvanta - Assistant Productivité IA</title>");
  });

  it("escapes text placed in the head", () => {
    const html = renderPage(shell, { ...notFoundPage, title: 'a "quoted" <b>' }, []);
    expect(html).toContain("<title>a &quot;quoted&quot; &lt;b&gt;</title>");
  });

  it("fails the build when a screen has no chunk", () => {
    const build = fakeBuild();
    build.delete("assets/TasksPage-T.js");
    expect(() => exportPages(shell, build, SRC)).toThrow(/features\/tasks\/TasksPage\.tsx/);
  });
});
