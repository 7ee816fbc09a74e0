// The notes screen in Chromium against the real service: a note started from a template and
// written with headings, lists, a check list and a code block survives a reload; its markdown,
// opened as a note of its own, gives the same blocks; the AI commands run on the service's local
// engine; two tabs on one note see each other's saved edits; offline notes reach the backend on Sync.
import { afterAll, beforeAll, beforeEach, describe, expect, inject, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchBrowser, signedInContext } from "../../../tests/support/browser";
import { createConfirmedUser, signInInMemory } from "../../../tests/support/clients";

const webUrl = inject("webUrl");
const email = `notes-${Date.now()}@example.test`;
const password = "correct horse battery staple";

let browser: Browser;
let context: BrowserContext;
let page: Page;
let backend: SupabaseClient;

const editorBody = (p: Page) => p.locator(".bn-editor");
const status = (p: Page) => p.getByTestId("save-status");
/** The block types of the open editor, in document order. */
const blockTypes = (p: Page) =>
  p
    .locator(".bn-editor [data-content-type]")
    .evaluateAll((blocks) => blocks.map((b) => b.getAttribute("data-content-type")));
/** The same without empty paragraphs, which markdown keeps only as blank lines. */
const filledTypes = (p: Page) =>
  p
    .locator(".bn-editor [data-content-type]")
    .evaluateAll((blocks) =>
      blocks
        .filter((b) => b.getAttribute("data-content-type") !== "paragraph" || b.textContent)
        .map((b) => b.getAttribute("data-content-type")),
    );

async function backendNote(title: string) {
  const { data, error } = await backend
    .from("notes_decrypted")
    .select("*")
    .eq("title", title)
    .is("deleted_at", null);
  if (error) throw error;
  return data[0] as Record<string, unknown> | undefined;
}

async function waitForBackend(title: string, test: (row: Record<string, unknown>) => boolean) {
  await expect
    .poll(
      async () => {
        const row = await backendNote(title);
        return row !== undefined && test(row);
      },
      { timeout: 20_000 },
    )
    .toBe(true);
  return (await backendNote(title))!;
}

async function newNote(p: Page, templateName: string, title: string) {
  await p.getByRole("button", { name: "Nouvelle note" }).click();
  await p
    .getByRole("dialog", { name: "Choisir un modèle de note" })
    .getByText(templateName, { exact: true })
    .click();
  const titleField = p.getByLabel("Titre");
  await titleField.fill(title);
}

async function backToList(p: Page) {
  await p.getByRole("button", { name: "Retour" }).click();
  await p.getByRole("heading", { name: "Mes Notes" }).waitFor();
}

beforeAll(async () => {
  await createConfirmedUser(webUrl, inject("serviceRoleKey"), email, password);
  const signedIn = await signInInMemory(webUrl, inject("anonKey"), email, password);
  backend = signedIn.client;
  browser = await launchBrowser();
  context = await signedInContext(browser, signedIn.session);
  page = await context.newPage();
});

beforeEach(async () => {
  await page.goto(`${webUrl}/notes`);
  await page.getByRole("heading", { name: "Mes Notes" }).waitFor({ timeout: 60_000 });
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
});

describe("notes screen", () => {
  it("writes a note from a template in blocks that survive a reload and a markdown round trip", async () => {
    await newNote(page, "Réunion", "Réunion d'équipe");
    await expect.poll(() => blockTypes(page), { timeout: 20_000 }).toContain("heading");
    // Write at the end: a heading, a list, a check list and a code block, each by its markdown key.
    await editorBody(page).locator("[data-content-type]").last().click();
    await page.keyboard.press("Control+End");
    await page.keyboard.press("Enter");
    await page.keyboard.type("## Conclusions");
    await page.keyboard.press("Enter");
    await page.keyboard.type("- premier point");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await page.keyboard.type("[] vérifier le budget");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await page.keyboard.type("``` ");
    await page.keyboard.type("const ok = true;");
    const typed = await blockTypes(page);
    expect(typed.join(" ")).toContain("heading bulletListItem checkListItem codeBlock");

    const row = await waitForBackend("Réunion d'équipe", (r) =>
      String(r.content).includes("const ok = true;"),
    );
    expect(row).toMatchObject({ template_type: "meeting", content_format: "blocks" });
    expect(String(row.content)).toContain("## Conclusions");

    await page.reload();
    await page.getByRole("heading", { name: "Mes Notes" }).waitFor();
    await page.getByRole("heading", { name: "Réunion d'équipe" }).click();
    await expect.poll(() => blockTypes(page), { timeout: 20_000 }).toEqual(typed);
    await expect.poll(() => editorBody(page).textContent()).toContain("vérifier le budget");
    const filled = await filledTypes(page);
    await backToList(page);

    // The stored markdown, given to a note of its own, opens as the same blocks.
    const { error } = await backend.from("notes").insert({
      id: crypto.randomUUID(),
      title: "Importée",
      content: row.content,
      content_format: "markdown",
    });
    if (error) throw error;
    await page.reload();
    await page.getByRole("heading", { name: "Importée" }).click();
    await expect.poll(() => filledTypes(page), { timeout: 20_000 }).toEqual(filled);
    await backToList(page);
  });

  it("summarises and extracts tasks with the local engine, and the tasks reach /tasks", async () => {
    await newNote(page, "Note vierge", "Compte rendu");
    await editorBody(page).click();
    await page.keyboard.type(
      "Le lancement du produit est prévu pour le mois prochain. L'équipe marketing prépare la campagne. Les ventes attendent les nouveaux tarifs.",
    );
    await page.keyboard.press("Enter");
    await page.keyboard.type("[] Appeler le fournisseur demain");
    const blocksBefore = (await blockTypes(page)).length;

    await page.getByRole("button", { name: "IA", exact: true }).click();
    await page.getByRole("menuitem", { name: /Résumer/ }).click();
    const done = page.getByText("Commande exécutée");
    await done.waitFor();
    await page
      .getByText(/moteur IA local/)
      .first()
      .waitFor();
    await expect.poll(async () => (await blockTypes(page)).length).toBeGreaterThan(blocksBefore);

    await page.getByRole("button", { name: "IA", exact: true }).click();
    await page.getByRole("menuitem", { name: /Extraire les tâches/ }).click();
    const review = page.getByRole("dialog", { name: "Review Generated Tasks" });
    await review.waitFor();
    await review.getByText("Appeler le fournisseur", { exact: false }).first().waitFor();
    await review.getByRole("button", { name: /^Save/ }).click();
    await page.getByText("Tâches créées avec succès").waitFor();
    await backToList(page);

    await page.goto(`${webUrl}/tasks`);
    await page.getByTestId("task-card").filter({ hasText: "Appeler le fournisseur" }).waitFor();
  });

  it("shows the header's voice, tags, sharing and comments entry points disabled, with a hint", async () => {
    await page.getByRole("button", { name: "Nouvelle note" }).click();
    await page
      .getByRole("dialog", { name: "Choisir un modèle de note" })
      .getByText("Note vierge", { exact: true })
      .click();
    const button = (name: string) => page.getByRole("button", { name, exact: true });
    const hint = (name: string) => button(name).locator("xpath=..").getAttribute("title");
    // An empty new note is not saved, so it has no id yet: voice waits, no sharing, no comments.
    await button("Tags").waitFor();
    for (const name of ["Note vocale", "Tags"]) expect(await button(name).isDisabled()).toBe(true);
    expect(await hint("Note vocale")).toMatch(/une fois la note enregistrée/);
    expect(await hint("Tags")).toMatch(/bientôt/);
    expect(await button("Partager").count()).toBe(0);
    expect(await button("Commentaires").count()).toBe(0);

    await page.getByLabel("Titre").fill("Avec un identifiant");
    await waitForBackend("Avec un identifiant", () => true);
    await button("Partager").waitFor();
    for (const name of ["Partager", "Commentaires", "Note vocale"]) {
      expect(await button(name).isDisabled()).toBe(true);
      expect(await hint(name)).toMatch(/bientôt/);
    }
    await backToList(page);
  });

  it("two tabs on one note see each other's saved edits and lose no text", async () => {
    await newNote(page, "Note vierge", "Partagée");
    await editorBody(page).click();
    await page.keyboard.type("Écrit dans le premier onglet.");
    await waitForBackend("Partagée", (r) => String(r.content).includes("premier"));

    const other = await context.newPage();
    await other.goto(`${webUrl}/notes`);
    await other.getByRole("heading", { name: "Partagée" }).click();
    await expect
      .poll(() => editorBody(other).textContent(), { timeout: 30_000 })
      .toContain("premier onglet");

    await editorBody(page).locator("[data-content-type]").last().click();
    await page.keyboard.press("End");
    await page.keyboard.type(" Ajout du premier.");
    await expect
      .poll(() => editorBody(other).textContent(), { timeout: 20_000 })
      .toContain("Ajout du premier.");

    await editorBody(other).locator("[data-content-type]").last().click();
    await other.keyboard.press("End");
    await other.keyboard.type(" Réponse du second.");
    await expect
      .poll(() => editorBody(page).textContent(), { timeout: 20_000 })
      .toContain("Réponse du second.");
    const final = await waitForBackend("Partagée", (r) => String(r.content).includes("second"));
    expect(String(final.content)).toContain("Ajout du premier.");
    await other.close();
    await backToList(page);
  });

  it("notes written offline reach the backend when Sync is pressed", async () => {
    const { error } = await backend.from("notes").insert({
      id: crypto.randomUUID(),
      title: "À jeter",
      content: "x",
      content_format: "blocks",
    });
    if (error) throw error;
    await page.reload();
    await page.getByRole("heading", { name: "À jeter" }).waitFor();
    await newNote(page, "Note vierge", "Hors ligne");
    await context.setOffline(true); // the editor's code is loaded; from here on no request gets out
    await editorBody(page).click();
    await page.keyboard.type("Écrit sans réseau.");
    await expect
      .poll(() => status(page).textContent(), { timeout: 20_000 })
      .toBe("Enregistré à l'instant");
    await backToList(page);
    await page.getByRole("heading", { name: "Hors ligne" }).waitFor();
    await page.getByText("Non synchronisé").first().waitFor();
    await page
      .locator("article")
      .filter({ hasText: "À jeter" })
      .getByRole("button", { name: "Supprimer" })
      .click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Supprimer" }).click();
    await page.getByRole("heading", { name: "À jeter" }).waitFor({ state: "detached" });

    await context.setOffline(false);
    // The frame keeps its Sync button in the "Outils" menu.
    await page.getByRole("button", { name: "Outils", exact: true }).click();
    await page.getByRole("button", { name: "Sync", exact: true }).click();
    await waitForBackend("Hors ligne", (r) => String(r.content).includes("sans réseau"));
    await expect.poll(() => backendNote("À jeter"), { timeout: 20_000 }).toBeUndefined();
  });
});
