// The static export around the Vite build: one prerendered copy of the app shell per route
// ("<route>/index.html", with its own head and the preload hints of its screen's chunks), the
// not-found pages, and config.js, which carries the backend settings fixed at build time.
// The dev server answers /config.js from the same settings. Every page loads /config.js first.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import type { Plugin } from "vite";
import {
  DEFAULT_DESCRIPTION,
  DEFAULT_TITLE,
  notFoundPage,
  pages,
  type PageEntry,
  type ScreenModule,
} from "../src/app/pages.ts";

export interface FrontEndSettings {
  supabaseUrl: string;
  supabaseAnonKey: string;
  apiBaseUrl: string;
}

export function settingsFromEnv(env: Record<string, string | undefined>): FrontEndSettings {
  return {
    supabaseUrl: env.VITE_SUPABASE_URL ?? "",
    supabaseAnonKey: env.VITE_SUPABASE_ANON_KEY ?? "",
    apiBaseUrl: env.VITE_API_BASE_URL ?? "",
  };
}

/** The text of config.js; every HTML page runs it before the application bundle. */
export function configScript(settings: FrontEndSettings): string {
  // JSON.stringify of each value keeps quotes, backslashes and "</script>" harmless.
  const fields = [
    `"supabaseUrl": ${jsString(settings.supabaseUrl)}`,
    `"supabaseAnonKey": ${jsString(settings.supabaseAnonKey)}`,
    `"apiBaseUrl": ${jsString(settings.apiBaseUrl)}`,
  ];
  return `window.__ORVANTA_CONFIG__ = {${fields.join(", ")}};\n`;
}

function jsString(value: string): string {
  return JSON.stringify(value).replace(/</g, "\\u003c");
}

/** The page with the settings script placed just before its first module script. */
export function withConfigScript(html: string): string {
  return replaceOnce(html, /<script type="module"/, '<script src="/config.js"></script>\n    $&');
}

/** Where a route's page lives in the export: "/" → "index.html", "/a/b" → "a/b/index.html". */
export function pageFileName(path: string): string {
  return path === "/" ? "index.html" : `${path.replace(/^\/|\/$/g, "")}/index.html`;
}

function escapeHtml(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/"/g, "&quot;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;");
}

function replaceOnce(html: string, pattern: RegExp, replacement: string): string {
  if (!pattern.test(html)) throw new Error(`app shell lacks ${pattern}`);
  return html.replace(pattern, replacement);
}

/** The app shell with one page's head: title, description, page marker and preload hints. */
export function renderPage(shell: string, page: PageEntry, preloads: readonly string[]): string {
  const title = escapeHtml(page.title ?? DEFAULT_TITLE);
  const description = escapeHtml(page.description ?? DEFAULT_DESCRIPTION);
  let html = replaceOnce(shell, /<title>[^<]*<\/title>/, `<title>${title}</title>`);
  const metas: [string, string][] = [
    ['name="description"', description],
    ['property="og:description"', description],
    ['property="og:title"', title],
  ];
  for (const [key, value] of metas) {
    html = replaceOnce(
      html,
      new RegExp(`<meta\\s+${key}\\s+content="[^"]*"`),
      `<meta ${key} content="${value}"`,
    );
  }
  // The marker tells the router which route this document was rendered for, so an address the
  // server answered with the entry page can still show the landing page (see app/boot.ts).
  const head = [
    `<meta name="orvanta-page" content="${escapeHtml(page.path)}">`,
    ...preloads.map((file) => `<link rel="modulepreload" crossorigin href="/${escapeHtml(file)}">`),
  ];
  return replaceOnce(html, /<\/head>/, `  ${head.join("\n    ")}\n  </head>`);
}

/** The part of an output chunk the export needs (a subset of Rollup's and Rolldown's). */
export interface ChunkInfo {
  fileName: string;
  facadeModuleId: string | null;
  imports: readonly string[];
  isEntry: boolean;
}

/** A chunk's file and every file it imports statically, at any depth. */
export function staticClosure(chunks: ReadonlyMap<string, ChunkInfo>, fileName: string): string[] {
  const seen = new Set<string>();
  const visit = (name: string) => {
    if (seen.has(name)) return;
    seen.add(name);
    for (const imported of chunks.get(name)?.imports ?? []) visit(imported);
  };
  visit(fileName);
  return [...seen];
}

/** Every page of the export as file name → HTML, given the shell and the build's chunks. */
export function exportPages(
  shell: string,
  chunks: ReadonlyMap<string, ChunkInfo>,
  srcDir: string,
): Map<string, string> {
  const chunkOf = (source: string): string => {
    for (const chunk of chunks.values()) {
      if (chunk.facadeModuleId && relative(srcDir, chunk.facadeModuleId) === source) {
        return chunk.fileName;
      }
    }
    throw new Error(`no chunk was built for ${source}`);
  };
  const entries = [...chunks.values()].filter((chunk) => chunk.isEntry);
  const inShell = new Set(entries.flatMap((entry) => staticClosure(chunks, entry.fileName)));
  const preloadsFor = (page: PageEntry): string[] => {
    const roots = [screenSource(page.module)];
    if (page.frame === "main") roots.push("frame/MainFrame.tsx");
    const files = roots.flatMap((source) => staticClosure(chunks, chunkOf(source)));
    return [...new Set(files)].filter((file) => !inShell.has(file));
  };

  const out = new Map<string, string>();
  for (const page of pages)
    out.set(pageFileName(page.path), renderPage(shell, page, preloadsFor(page)));
  const notFound = renderPage(shell, notFoundPage, preloadsFor(notFoundPage));
  for (const file of ["404.html", "404/index.html", "_not-found/index.html"])
    out.set(file, notFound);
  return out;
}

export function screenSource(module: ScreenModule): string {
  return `${module}.tsx`;
}

/** The Vite plugin: writes the pages and config.js into the output folder after the bundle. */
export function staticExport(settings: FrontEndSettings, srcDir: string): Plugin {
  return {
    name: "orvanta:static-export",
    // Added here rather than in index.html, where Vite would try to bundle it.
    transformIndexHtml: {
      order: "post",
      handler: (html) => withConfigScript(html),
    },
    configureServer(server) {
      server.middlewares.use("/config.js", (_req, res) => {
        res.setHeader("Content-Type", "text/javascript; charset=utf-8");
        res.end(configScript(settings));
      });
    },
    generateBundle() {
      this.emitFile({ type: "asset", fileName: "config.js", source: configScript(settings) });
    },
    writeBundle(options, bundle) {
      const outDir = options.dir;
      const shell = bundle["index.html"];
      if (!outDir || !shell || shell.type !== "asset") {
        throw new Error("the static export needs the built index.html");
      }
      const chunks = new Map<string, ChunkInfo>();
      for (const output of Object.values(bundle)) {
        if (output.type === "chunk") chunks.set(output.fileName, output);
      }
      for (const [file, html] of exportPages(String(shell.source), chunks, srcDir)) {
        const target = join(outDir, file);
        mkdirSync(dirname(target), { recursive: true });
        writeFileSync(target, html);
      }
    },
  };
}
