// The notes screen's pure rules: the dated templates, the list's search, folder and sort, the card
// excerpt, the review shape of extracted tasks, failure toasts and the save badge.
import { describe, expect, it } from "vitest";
import type { Note } from "../../store";
import { ApiError } from "../../store";
import { noteTemplates } from "./noteTemplates";
import { createNoteFilter, excerpt, listNotes, sortNotes } from "./noteList";
import { commandFailure, extractedTaskToGeneratedTask } from "./editor/aiCommands";
import { saveStatus } from "./editor/saveStatus";

describe("note templates", () => {
  const templates = noteTemplates(new Date(2025, 2, 3));
  const byId = (id: string) => templates.find((t) => t.id === id)!;

  it("come in their fixed order; every non-blank content ends with a line break", () => {
    expect(templates.map((t) => t.id)).toEqual([
      "blank",
      "meeting",
      "brainstorming",
      "dev",
      "project",
      "daily-log",
    ]);
    expect(byId("blank")).toMatchObject({ defaultTitle: "", defaultContent: "" });
    for (const t of templates.slice(1)) expect(t.defaultContent.endsWith("\n")).toBe(true);
  });

  it("are dated with the day they are chosen", () => {
    const daily = byId("daily-log");
    expect(daily.defaultTitle).toBe("Daily Log - 03/03/2025");
    expect(daily.defaultContent.split("\n")[0]).toBe("# Daily Log - lundi 3 mars 2025");
    expect(byId("meeting").defaultContent).toContain("- **Date**: 03/03/2025\n");
    expect(byId("dev").defaultContent).toContain("```bash\nnpm run test\n```\n");
    expect(byId("project").defaultContent).toContain(
      "| Risque | Impact | Probabilité | Mitigation |\n|--------|--------|-------------|------------|\n|        |        |             |            |\n",
    );
  });
});

describe("listNotes", () => {
  const day = (d: number) => new Date(2025, 0, d);
  const note = (id: string, title: string, content: string, updated: number, gone = false) =>
    ({
      id,
      title,
      content,
      updated_at: day(updated),
      deleted_at: gone ? day(updated) : undefined,
    }) as Note;
  const notes = [
    note("a", "Zèbre", "compte rendu de Réunion", 2),
    note("b", "", "rien", 3),
    note("c", "écureuil", "autre", 1),
    note("d", "Réunion supprimée", "", 4, true),
  ];

  it("searches title and content in any case, within the selected folder", () => {
    const ids = (q: Parameters<typeof listNotes>[1]) => listNotes(notes, q).map((n) => n.id);
    expect(ids({ search: "réunion", sort: "date" })).toEqual(["a"]);
    expect(ids({ search: "réunion", sort: "date", inFolder: new Set(["c"]) })).toEqual([]);
    expect(ids({ search: "  ", sort: "date" })).toEqual(["b", "a", "c"]);
  });

  it("searches a changed note by its new text", () => {
    expect(listNotes(notes, { search: "rien", sort: "date" }).map((n) => n.id)).toEqual(["b"]);
    const changed = notes.map((n) => (n.id === "b" ? { ...n, content: "Bilan" } : n));
    expect(listNotes(changed, { search: "rien", sort: "date" })).toEqual([]);
    expect(listNotes(changed, { search: "bilan", sort: "date" }).map((n) => n.id)).toEqual(["b"]);
  });

  it("typed letter by letter, forward and back, finds what a fresh search finds", () => {
    const filter = createNoteFilter();
    const sorted = sortNotes(notes, "date");
    const inFolder = new Set(["a", "b"]);
    const steps: [string, ReadonlySet<string> | undefined][] = [
      ["r", undefined],
      ["ré", undefined],
      ["réu", undefined],
      ["ré", undefined],
      ["r", inFolder],
      ["ri", inFolder],
      ["r", inFolder],
      ["re", undefined],
      ["R", undefined],
      ["", undefined],
      ["e", undefined],
      ["e ", undefined],
      ["e r", undefined],
    ];
    for (const [search, folder] of steps) {
      const fresh = listNotes(notes, { search, sort: "date", inFolder: folder });
      expect(filter(sorted, { search, inFolder: folder }), search).toEqual(fresh);
    }
  });

  it("sorts by title in French order, the empty title first", () => {
    expect(listNotes(notes, { search: "", sort: "title" }).map((n) => n.id)).toEqual([
      "b",
      "c",
      "a",
    ]);
  });
});

describe("excerpt", () => {
  it.each([
    ["```ts\nconst a = 1;\n```", "[code]"],
    [
      "# Titre\n\n**gras** et *penché*, `code` et [lien](https://x.test)",
      "Titre gras et penché, code et lien",
    ],
    ["x".repeat(400), "x".repeat(150) + "..."],
  ])("%j → %j", (markdown, expected) => {
    expect(excerpt(markdown)).toBe(expected);
  });
});

describe("extractedTaskToGeneratedTask", () => {
  it.each([
    [{ title: "a".repeat(100), description: "b".repeat(50) }, "medium", 2],
    [{ title: "a".repeat(200), description: "b".repeat(50), priority: "high" as const }, "high", 9],
    [{ title: "court", priority: "medium" as const }, "medium", 4],
  ])("%#: priority and estimated hours", (task, priority, hours) => {
    expect(extractedTaskToGeneratedTask(task)).toMatchObject({
      priority,
      estimated_hours: hours,
      tags: [],
    });
  });

  it("tags the tasks of a titled note with its title", () => {
    expect(extractedTaskToGeneratedTask({ title: "t" }, "Plan").tags).toEqual(["extrait:Plan"]);
  });
});

describe("commandFailure", () => {
  it.each([
    [new ApiError(429, "trop", "Rate limit"), "Limite de requêtes atteinte"],
    [new ApiError(401, "", "Unauthorized"), "Clé API invalide"],
    [new ApiError(402, "Crédits IA épuisés.", "No AI credits left"), "Erreur de commande IA"],
  ])("%s → %s", (error, title) => {
    expect(commandFailure(error).title).toBe(title);
  });

  it("gives the service's own text for other refusals", () => {
    expect(commandFailure(new ApiError(402, "Crédits IA épuisés.", "x")).description).toBe(
      "Crédits IA épuisés.",
    );
  });
});

describe("saveStatus", () => {
  const now = new Date(2025, 0, 1, 14, 30);
  const ago = (seconds: number) => new Date(now.getTime() - seconds * 1000);
  it.each([
    [true, ago(5), "Enregistrement..."],
    [false, null, "Non enregistré"],
    [false, ago(59), "Enregistré à l'instant"],
    [false, ago(61 * 5), "Enregistré il y a 5 min"],
    [false, new Date(2025, 0, 1, 9, 5), "Enregistré à 09:05"],
  ])("saving %s, saved %s → %s", (saving, lastSaved, text) => {
    expect(saveStatus(saving, lastSaved, now)).toBe(text);
  });
});
