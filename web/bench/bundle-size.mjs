#!/usr/bin/env node
// Initial download of two pages of the build: the landing page (the desktop window's first page)
// and /dashboard (the first signed-in screen). Reads web/dist/.vite/manifest.json, follows each
// page's static imports, gzips every file (level 9) and compares the landing page's JavaScript with
// its budget. Also checks that each prerendered page preloads exactly that set of scripts.
import { existsSync, readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const dist = new URL("../dist/", import.meta.url);
const LANDING_JS_BUDGET = 150 * 1024;

const pagesToMeasure = [
  { path: "/", html: "index.html", sources: ["src/frame/public/LandingPage.tsx"] },
  {
    path: "/dashboard",
    html: "dashboard/index.html",
    sources: ["src/frame/MainFrame.tsx", "src/features/insight/DashboardPage.tsx"],
  },
];

if (!existsSync(new URL(".vite/manifest.json", dist))) {
  console.error("web/dist has no build manifest: run `npm run build` in web first");
  process.exit(1);
}
const manifest = JSON.parse(readFileSync(new URL(".vite/manifest.json", dist), "utf8"));

/** Files of a manifest entry and of everything it imports statically. */
function closure(key, seen = new Set()) {
  const entry = manifest[key];
  if (!entry) throw new Error(`the build manifest has no entry ${key}`);
  if (seen.has(entry.file)) return seen;
  seen.add(entry.file);
  for (const css of entry.css ?? []) seen.add(css);
  for (const imported of entry.imports ?? []) closure(imported, seen);
  return seen;
}

const gzipped = (file) => gzipSync(readFileSync(new URL(file, dist)), { level: 9 }).length;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

let failed = false;
for (const page of pagesToMeasure) {
  const files = new Set(closure("index.html"));
  for (const source of page.sources) closure(source, files);
  const scripts = [...files].filter((file) => file.endsWith(".js"));
  const styles = [...files].filter((file) => file.endsWith(".css"));
  const jsBytes = scripts.reduce((sum, file) => sum + gzipped(file), 0);
  const cssBytes = styles.reduce((sum, file) => sum + gzipped(file), 0);
  console.log(
    `${page.path.padEnd(11)} initial JavaScript ${kib(jsBytes)} gzip in ${scripts.length} files, ` +
      `CSS ${kib(cssBytes)} gzip`,
  );
  for (const file of scripts.sort((a, b) => gzipped(b) - gzipped(a))) {
    console.log(`  ${file.padEnd(48)} ${kib(gzipped(file))}`);
  }

  const html = readFileSync(new URL(page.html, dist), "utf8");
  const loaded = new Set(
    [
      ...html.matchAll(
        /<(?:script type="module"[^>]*src|link rel="modulepreload"[^>]*href)="\/([^"]+)"/g,
      ),
    ].map((match) => match[1]),
  );
  const missing = scripts.filter((file) => !loaded.has(file));
  const extra = [...loaded].filter((file) => !scripts.includes(file));
  if (missing.length || extra.length) {
    console.log(
      `  preload hints differ: missing ${missing.join(", ") || "-"}; extra ${extra.join(", ") || "-"}`,
    );
    failed = true;
  }
  if (page.path === "/") {
    const ratio = jsBytes / LANDING_JS_BUDGET;
    console.log(`  landing JavaScript / budget (${kib(LANDING_JS_BUDGET)}) = ${ratio.toFixed(2)}`);
    if (ratio > 1) failed = true;
  }
}
process.exit(failed ? 1 : 0);
