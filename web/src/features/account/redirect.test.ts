// The redirect check after sign-in: paths of the application pass, every way of naming another site
// lands on the dashboard.
import { describe, expect, it } from "vitest";
import { redirectTarget } from "./redirect";

describe("redirectTarget", () => {
  it.each([
    ["/tasks", "/tasks"],
    ["/notes?id=42", "/notes?id=42"],
    ["/admin/database", "/admin/database"],
    ["/", "/"],
  ])("keeps the in-app path %s", (requested, expected) => {
    expect(redirectTarget(requested)).toBe(expected);
  });

  it.each([
    null,
    undefined,
    "",
    "tasks",
    "//evil.example",
    "//evil.example/tasks",
    "https://evil.example",
    "javascript:alert(1)",
    "/\\evil.example",
    "\\\\evil.example",
    "/\t/evil.example",
    "/\n/evil.example",
    " /tasks",
  ])("sends %j to the dashboard", (requested) => {
    expect(redirectTarget(requested)).toBe("/dashboard");
  });

  it("resolves every accepted path to this origin", () => {
    const origin = "https://app.example";
    for (const requested of ["/tasks", "/a//b", "/%2F%2Fevil.example", "/..//evil.example"]) {
      expect(new URL(redirectTarget(requested), origin).origin).toBe(origin);
    }
  });
});
