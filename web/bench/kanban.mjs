#!/usr/bin/env node
// Runs the kanban screen benchmark (kanban.ts) through Vite's module runner.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const { module } = await runnerImport(fileURLToPath(new URL("./kanban.ts", import.meta.url)));
await module.main();
