// ESLint for the front end: the recommended JavaScript and TypeScript rules, the rules of hooks, and
// the store boundary: screens and frames reach the local database and the backend only through the
// store layer's operations, never through `db`, the backend client or their libraries.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const STORE_BOUNDARY = "Use the store layer's operations (store/index.ts) instead.";

const storeBoundary = [
  "error",
  {
    paths: [{ name: "dexie", message: STORE_BOUNDARY }],
    patterns: [
      { group: ["@supabase/*"], message: STORE_BOUNDARY },
      {
        group: ["**/store", "**/store/index"],
        importNames: ["db", "OrvantaDB", "getSupabase"],
        message: STORE_BOUNDARY,
      },
      { group: ["**/store/db", "**/store/supabase"], message: STORE_BOUNDARY },
    ],
  },
];

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: reactHooks.configs.recommended.rules,
  },
  {
    files: ["src/features/**/*.{ts,tsx}", "src/frame/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": storeBoundary },
  },
);
