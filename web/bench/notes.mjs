#!/usr/bin/env node
// Runs the notes benchmark (notes.ts) through Vite's module runner.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const { module } = await runnerImport(fileURLToPath(new URL("./notes.ts", import.meta.url)));
await module.main();
