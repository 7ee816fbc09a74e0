// Vite build of the front end: React, Tailwind, absolute asset addresses ("/assets/...", so nested
// routes resolve under orvanta://localhost/ and over HTTP alike), a framework chunk shared by every
// page, and the static export (prerendered routes and config.js) written after the bundle.
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig, loadEnv } from "vite";
import { settingsFromEnv, staticExport } from "./scripts/static-export.ts";

const webDir = fileURLToPath(new URL(".", import.meta.url));

// The router's package exports only its development build (with runtime warnings); production
// builds use the production build it ships beside it (same API, smaller and quieter).
const routerProduction = fileURLToPath(
  new URL("../node_modules/react-router/dist/production/", import.meta.url),
);

export default defineConfig(({ command, mode }) => {
  // loadEnv lets variables of the process environment win over .env files.
  const settings = settingsFromEnv(loadEnv(mode, webDir, "VITE_"));
  return {
    base: "/",
    resolve: {
      alias:
        command === "build"
          ? [
              { find: /^react-router$/, replacement: `${routerProduction}index.mjs` },
              { find: /^react-router\/dom$/, replacement: `${routerProduction}dom-export.mjs` },
            ]
          : [],
    },
    plugins: [
      react(),
      tailwindcss(),
      staticExport(settings, fileURLToPath(new URL("src", import.meta.url))),
    ],
    build: {
      outDir: "dist",
      emptyOutDir: true,
      manifest: true,
      // Every web view this runs in supports module preloading natively.
      modulePreload: { polyfill: false },
      rolldownOptions: {
        output: {
          codeSplitting: {
            groups: [
              // React and the router change rarely and every page needs them: one cached chunk.
              {
                name: "framework",
                test: /node_modules[\\/](react|react-dom|scheduler|react-router|cookie|set-cookie-parser)[\\/]/,
              },
            ],
          },
        },
      },
    },
  };
});
