// Shared set-up of the unit tests: DOM matchers, an in-memory IndexedDB, and a clean document
// after each test (Testing Library cannot register that itself without Vitest globals).
import "@testing-library/jest-dom/vitest";
import "fake-indexeddb/auto";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

afterEach(cleanup);
