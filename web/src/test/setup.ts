// Shared set-up of the unit tests: DOM matchers, an in-memory IndexedDB, a clean document after
// each test (Testing Library cannot register that itself without Vitest globals), and the size
// observer jsdom lacks.
import "@testing-library/jest-dom/vitest";
import "fake-indexeddb/auto";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

afterEach(cleanup);

// jsdom lays nothing out: an observer of sizes that never reports one.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};
