// The tasks screen in Chromium against the real service: folders and filing, the task form's
// rules, time blocking and recurrence, filters, sort and search, and offline edits that the Sync
// button later delivers to the backend.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import { format, setDate } from "date-fns";
import { fr } from "date-fns/locale";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchBrowser, openSignedIn } from "../../../tests/support/browser";
import { createConfirmedUser, signInInMemory } from "../../../tests/support/clients";

const webUrl = inject("webUrl");
const email = `tasks-${Date.now()}@example.test`;
const password = "correct horse battery staple";

let browser: Browser;
let context: BrowserContext;
let page: Page;
let backend: SupabaseClient;

/** The calendar cell label of a day of the current month. */
const dayLabel = (day: number) => format(setDate(new Date(), day), "d MMMM yyyy", { locale: fr });
const card = (title: string) => page.getByTestId("task-card").filter({ hasText: title });
const visibleTitles = async () =>
  page
    .getByTestId("task-card")
    .evaluateAll((cards) => cards.map((c) => c.querySelector("button")?.textContent ?? ""));

async function signInSession(): Promise<string> {
  await createConfirmedUser(webUrl, inject("serviceRoleKey"), email, password);
  const signedIn = await signInInMemory(webUrl, inject("anonKey"), email, password);
  backend = signedIn.client;
  return signedIn.session;
}

async function createTask(title: string) {
  await page.getByRole("button", { name: "Nouvelle tâche" }).click();
  const dialog = page.getByRole("dialog", { name: "Créer une nouvelle tâche" });
  await dialog.getByLabel("Titre *").fill(title);
  await dialog.getByRole("button", { name: "Créer la tâche" }).click();
  await dialog.waitFor({ state: "hidden" });
  await card(title).waitFor();
}

async function openEdit(title: string) {
  await card(title).getByRole("button", { name: "Menu de la tâche" }).click();
  await page.getByRole("menuitem", { name: "Modifier" }).click();
  return page.getByRole("dialog", { name: "Modifier la tâche" });
}

async function pickDay(pickerName: string, day: number, scope = page.locator("body")) {
  await scope.getByRole("button", { name: pickerName, exact: true }).click();
  await page.getByRole("gridcell", { name: dayLabel(day), exact: true }).click();
}

async function backendTasks() {
  const { data, error } = await backend.from("tasks_decrypted").select("*");
  if (error) throw error;
  return data as Record<string, unknown>[];
}

beforeAll(async () => {
  const session = await signInSession();
  browser = await launchBrowser();
  ({ context, page } = await openSignedIn(browser, `${webUrl}/tasks`, session, "Mes Tâches"));
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
});

describe("tasks screen", () => {
  it("creates a task in a folder and filters by that folder", async () => {
    await page.getByRole("button", { name: "Nouveau dossier" }).click();
    await page.getByLabel("Nom du dossier *").fill("Projets");
    await page.getByRole("button", { name: "Créer", exact: true }).click();
    await page.getByRole("treeitem", { name: "Projets" }).click();
    await createTask("Rapport trimestriel");
    await page.getByRole("button", { name: "Tous les tâches" }).click();
    await createTask("Autre tâche");
    expect(await visibleTitles()).toEqual(["Autre tâche", "Rapport trimestriel"]);
    await page.getByRole("treeitem", { name: "Projets" }).click();
    await expect.poll(visibleTitles).toEqual(["Rapport trimestriel"]);
    await expect(card("Rapport trimestriel").getByText("Projets").count()).resolves.toBe(1);
    const { data: links } = await backend.from("task_folders").select("task_id");
    const rapport = (await backendTasks()).find((t) => t.title === "Rapport trimestriel")!;
    expect(links).toEqual([{ task_id: rapport.id }]);
    await page.getByRole("button", { name: "Tous les tâches" }).click();
  });

  it("refuses a 201-character title and accepts 200", async () => {
    await page.getByRole("button", { name: "Nouvelle tâche" }).click();
    const dialog = page.getByRole("dialog", { name: "Créer une nouvelle tâche" });
    await dialog.getByLabel("Titre *").fill("x".repeat(201));
    await dialog.getByRole("button", { name: "Créer la tâche" }).click();
    await dialog.getByText("Maximum 200 caractères").waitFor();
    await dialog.getByLabel("Titre *").fill("y".repeat(200));
    await dialog.getByRole("button", { name: "Créer la tâche" }).click();
    await dialog.waitFor({ state: "hidden" });
    await card("y".repeat(200)).waitFor();
  });

  it("edits a task with time blocking and a Monday + Friday recurrence", async () => {
    const dialog = await openEdit("Rapport trimestriel");
    await dialog.getByRole("switch", { name: "Time blocking" }).check();
    await pickDay("Heure de début", 15, dialog);
    await page.getByLabel("Heure", { exact: true }).fill("14:30");
    await page.keyboard.press("Escape"); // closes the picker only
    await expect(
      dialog.getByRole("button", { name: "Heure de fin" }).textContent(),
    ).resolves.toMatch(/à 15:30$/);
    await pickDay("Date d'échéance", 20, dialog);

    await dialog.getByRole("button", { name: "Ajouter une récurrence" }).click();
    const recurrence = page.getByRole("dialog", { name: "Récurrence" });
    await recurrence.getByLabel("Répéter cet événement").check();
    for (const day of ["Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"]) {
      const toggle = recurrence.getByRole("button", { name: day, exact: true });
      const wanted = day === "Lun" || day === "Ven";
      if ((await toggle.getAttribute("aria-pressed")) !== String(wanted)) await toggle.click();
    }
    await expect(recurrence.getByTestId("recurrence-preview").textContent()).resolves.toBe(
      "Hebdomadaire le Lun, Ven",
    );
    await recurrence.getByRole("button", { name: "Enregistrer" }).click();
    await expect(dialog.getByTestId("form-recurrence").textContent()).resolves.toBe(
      "Hebdomadaire le Lun, Ven",
    );
    await dialog.getByRole("button", { name: "Mettre à jour" }).click();
    await dialog.waitFor({ state: "hidden" });

    await card("Rapport trimestriel").getByRole("button", { name: "Rapport trimestriel" }).click();
    const details = page.getByRole("dialog", { name: "Rapport trimestriel" });
    await expect(details.getByTestId("detail-recurrence").textContent()).resolves.toBe(
      "Hebdomadaire le Lun, Ven",
    );
    await details.getByText(/^Début: .* à 14:30$/).waitFor();
    await details.getByText(/^Fin: .* à 15:30$/).waitFor();
    expect(page.url()).toContain("?id=");
    await details.getByRole("button", { name: "Fermer" }).click();

    await expect
      .poll(async () => (await backendTasks()).find((t) => t.title === "Rapport trimestriel"))
      .toMatchObject({ recurrence_rule: expect.stringContaining("BYDAY=MO,FR") });
  });

  it("sorts by status, finds a capitalised search, and filters with only an end date", async () => {
    await card("Autre tâche").getByLabel("Statut de la tâche").selectOption("in-progress");
    await card("y".repeat(200)).getByLabel("Statut de la tâche").selectOption("done");
    await page.getByRole("tab", { name: "Tous" }).click();
    await page.getByLabel("Trier par").selectOption("status");
    await expect
      .poll(visibleTitles)
      .toEqual(["Rapport trimestriel", "Autre tâche", "y".repeat(200)]);

    await page.getByLabel("Rechercher une tâche").fill("RAPPORT");
    await expect.poll(visibleTitles).toEqual(["Rapport trimestriel"]);
    await page.getByLabel("Rechercher une tâche").fill("");

    const edit = await openEdit("Autre tâche");
    await pickDay("Date d'échéance", 10, edit);
    await edit.getByRole("button", { name: "Mettre à jour" }).click();
    await edit.waitFor({ state: "hidden" });
    await pickDay("Au", 12);
    await expect.poll(visibleTitles).toEqual(["Autre tâche"]);
    await pickDay("Au", 20);
    await expect.poll(visibleTitles).toEqual(["Rapport trimestriel", "Autre tâche"]);
    await page.getByRole("button", { name: "Effacer" }).click();
    await expect.poll(async () => (await visibleTitles()).length).toBe(3);
  });

  it("keeps offline additions and edits, then Sync delivers them all", async () => {
    await context.setOffline(true);
    await createTask("Écrite hors ligne");
    const edit = await openEdit("Autre tâche");
    await edit.getByLabel("Titre *").fill("Autre tâche modifiée");
    await edit.getByRole("button", { name: "Mettre à jour" }).click();
    await edit.waitFor({ state: "hidden" });
    for (const title of ["Écrite hors ligne", "Autre tâche modifiée"]) {
      await card(title).getByText("Non synchronisé").waitFor();
    }

    await context.setOffline(false);
    // The frame keeps its Sync button in the "Outils" menu.
    await page.getByRole("button", { name: "Outils", exact: true }).click();
    await page.getByRole("button", { name: "Sync", exact: true }).click();
    await expect.poll(() => page.getByText("Non synchronisé").count(), { timeout: 20_000 }).toBe(0);
    const titles = (await backendTasks()).map((t) => t.title);
    expect(titles).toEqual(
      expect.arrayContaining(["Écrite hors ligne", "Autre tâche modifiée", "Rapport trimestriel"]),
    );
    expect(titles).not.toContain("Autre tâche");
    const queued = await page.evaluate(
      () =>
        new Promise<number>((resolve, reject) => {
          const open = indexedDB.open("OrvantaDB");
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const count = open.result.transaction("syncQueue").objectStore("syncQueue").count();
            count.onsuccess = () => resolve(count.result);
          };
        }),
    );
    expect(queued).toBe(0);
  });
});
