// cn(): conditional joining, and the caller's Tailwind class winning over a conflicting default.
import { describe, expect, it } from "vitest";
import { cn } from "./cn";

describe("cn", () => {
  it.each([
    [["p-6", "p-0"], "p-0"],
    [["max-w-lg", "max-w-2xl"], "max-w-2xl"],
    [["left-1/2 -translate-x-1/2", "left-0 translate-x-0"], "left-0 translate-x-0"],
    [["px-4 py-2", "p-1"], "p-1"],
    [["text-sm text-muted-foreground", "text-destructive"], "text-sm text-destructive"],
    [["rounded-lg", false, undefined, "shadow"], "rounded-lg shadow"],
    [["hover:bg-accent", "bg-primary"], "hover:bg-accent bg-primary"],
    [["grid gap-4", { "gap-2": true, hidden: false }], "grid gap-2"],
  ])("%j gives %s", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
