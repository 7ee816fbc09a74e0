// The credit indicator's texts and colours for each range of credits.
import { describe, expect, it } from "vitest";
import { creditDisplay } from "./credits";

describe("creditDisplay", () => {
  it.each([
    [{ loaded: false, credits: null, hasKey: false }, "- IA", "muted", "Chargement des crédits..."],
    [
      { loaded: true, credits: 0, hasKey: false },
      "0 IA",
      "empty",
      "Crédits IA épuisés. Ajoutez votre clé API OpenAI pour continuer.",
    ],
    [
      { loaded: true, credits: 1, hasKey: false },
      "1 IA",
      "low",
      "Plus que 1 crédit. Pensez à ajouter votre clé API OpenAI.",
    ],
    [
      { loaded: true, credits: 3, hasKey: false },
      "3 IA",
      "low",
      "Plus que 3 crédits. Pensez à ajouter votre clé API OpenAI.",
    ],
    [
      { loaded: true, credits: 4, hasKey: false },
      "4 IA",
      "fine",
      "4 crédits IA disponibles. Chaque fonction IA consomme 1 crédit.",
    ],
    [
      { loaded: true, credits: 0, hasKey: true },
      "∞ IA",
      "unlimited",
      "Clé API personnalisée active",
    ],
  ])("%j shows %s", (credits, text, tone, firstLine) => {
    const shown = creditDisplay(credits);
    expect(shown).toMatchObject({ text, tone });
    expect(shown.tooltip).toEqual([
      firstLine,
      credits.hasKey
        ? "Crédits IA illimités avec votre clé OpenAI"
        : "Cliquez pour gérer vos crédits",
    ]);
  });

  it("shortens the unlimited mark in the narrow layout", () => {
    expect(creditDisplay({ loaded: true, credits: 5, hasKey: true }, true).text).toBe("∞");
  });
});
