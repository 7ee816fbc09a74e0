import { beforeEach, describe, expect, it, vi } from "vitest";

const toasts = vi.hoisted(() => [] as { kind: string; title: string; description?: string }[]);
vi.mock("sonner", () => {
  const record = (kind: string) => (title: string, options?: { description?: string }) =>
    void toasts.push({ kind, title, description: options?.description });
  return { toast: { error: record("error"), success: record("success"), info: record("info") } };
});

import { ApiError } from "../../../store";
import { reportAiFailure, usage } from "./aiAnswers";
import { mergedPrompts } from "./prompts";

beforeEach(() => {
  toasts.length = 0;
});

describe("AI answers", () => {
  it("turns each kind of failure into one toast", () => {
    const cases: [unknown, string, string][] = [
      [
        new ApiError(429, "Limite atteinte", "Daily AI request limit reached", 3600),
        "Daily AI request limit reached",
        "You have reached the API request limit. Please try again later.",
      ],
      [
        new ApiError(429, "", "Too Many Requests"),
        "Rate limit exceeded",
        "You have reached the API request limit. Please try again later.",
      ],
      [
        new ApiError(401, "", "Unauthorized"),
        "Not authenticated",
        "Please log in to use AI features.",
      ],
      [
        new ApiError(402, "Crédits IA épuisés. Ajoutez votre clé API.", "No AI credits left"),
        "Failed to generate subtasks",
        "Crédits IA épuisés. Ajoutez votre clé API.",
      ],
      [
        new ApiError(500, "Erreur", "Engine failed"),
        "Failed to generate subtasks",
        "Engine failed",
      ],
      [new TypeError("Failed to fetch"), "Failed to generate subtasks", "Failed to fetch"],
      [{}, "Failed to generate subtasks", "Please try again."],
    ];
    for (const [error, title, description] of cases) {
      toasts.length = 0;
      reportAiFailure("Failed to generate subtasks", error);
      expect(toasts).toEqual([{ kind: "error", title, description }]);
    }
  });

  it("writes tokens and cost, and names the built-in engine", () => {
    expect(usage({ tokensUsed: 812, estimatedCost: 0.0123, provider: "openai" })).toBe(
      " • 812 tokens • ~€0.012",
    );
    expect(usage({ tokensUsed: 0, estimatedCost: 0, provider: "local" })).toBe(
      " • 0 tokens • ~€0.000 • Local engine (no AI provider configured)",
    );
  });

  it("keeps saved prompts once each, in first-seen order", () => {
    expect(mergedPrompts(["a", "b"], ["b", "c", "a", "c"])).toEqual(["a", "b", "c"]);
  });
});
