#!/usr/bin/env node
// Runs the tasks screen benchmark (tasks-list.ts) through Vite's module runner.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const { module } = await runnerImport(fileURLToPath(new URL("./tasks-list.ts", import.meta.url)));
await module.main();
