#!/usr/bin/env node
// Runs the calendar benchmark (calendar.ts) through Vite's module runner.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const { module } = await runnerImport(fileURLToPath(new URL("./calendar.ts", import.meta.url)));
await module.main();
