#!/usr/bin/env node
// Runs the navigation benchmark (navigation.ts) through Vite's module runner.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const { module } = await runnerImport(fileURLToPath(new URL("./navigation.ts", import.meta.url)));
await module.main();
