#!/usr/bin/env node
// Runs the store synchronisation benchmark (store-sync.ts) through Vite's module runner.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const { module } = await runnerImport(fileURLToPath(new URL("./store-sync.ts", import.meta.url)));
await module.main();
