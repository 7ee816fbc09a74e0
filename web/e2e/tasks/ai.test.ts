// The tasks screen's AI actions in Chromium against the real service with no AI provider, so
// the service's built-in engine answers: sub-tasks become child tasks on the backend, suggested
// prompts are saved on the task once each, and suggested priorities are applied.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchBrowser, openSignedIn } from "../../../tests/support/browser";
import { createConfirmedUser, signInInMemory } from "../../../tests/support/clients";

const webUrl = inject("webUrl");
const email = `tasks-ai-${Date.now()}@example.test`;
const password = "correct horse battery staple";

let browser: Browser;
let context: BrowserContext;
let page: Page;
let backend: SupabaseClient;

const card = (title: string) => page.getByTestId("task-card").filter({ hasText: title });
const toast = (title: string) => page.locator("[data-sonner-toast]").filter({ hasText: title });

async function createTask(title: string, description: string) {
  await page.getByRole("button", { name: "Nouvelle tâche" }).click();
  const dialog = page.getByRole("dialog", { name: "Créer une nouvelle tâche" });
  await dialog.getByLabel("Titre *").fill(title);
  await dialog.getByLabel("Description").fill(description);
  await dialog.getByRole("button", { name: "Créer la tâche" }).click();
  await dialog.waitFor({ state: "hidden" });
  await card(title).waitFor();
  return (await card(title).getAttribute("data-task-id"))!;
}

async function cardAction(title: string, action: string) {
  await card(title).getByRole("button", { name: "Actions" }).click();
  await page.getByRole("menuitem", { name: action }).click();
}

async function backendTasks() {
  const { data, error } = await backend.from("tasks_decrypted").select("*");
  if (error) throw error;
  return data as Record<string, unknown>[];
}

beforeAll(async () => {
  await createConfirmedUser(webUrl, inject("serviceRoleKey"), email, password);
  const signedIn = await signInInMemory(webUrl, inject("anonKey"), email, password);
  backend = signedIn.client;
  browser = await launchBrowser();
  ({ context, page } = await openSignedIn(
    browser,
    `${webUrl}/tasks`,
    signedIn.session,
    "Mes Tâches",
  ));
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
});

describe("AI task assistance", () => {
  it("breaks a task into child tasks filed in its folder on the backend", async () => {
    await page.getByRole("button", { name: "Nouveau dossier" }).click();
    await page.getByLabel("Nom du dossier *").fill("Release");
    await page.getByRole("button", { name: "Créer", exact: true }).click();
    await page.getByRole("treeitem", { name: "Release" }).click();
    const title = "Préparer la release";
    const parentId = await createTask(title, "Rédiger les notes, tester le paquet et publier");
    await cardAction(title, "Décomposer (Sous-tâches)");
    const done = toast("Subtasks generated successfully");
    await done.waitFor();
    const description = (await done.textContent()) ?? "";
    expect(description).toContain(" in parent folder • ");
    expect(description).toContain("Local engine (no AI provider configured)");
    const count = Number(/Created (\d+) subtasks/.exec(description)?.[1]);
    expect(count).toBeGreaterThan(0);

    await expect
      .poll(async () => (await backendTasks()).filter((t) => t.parent_task_id === parentId).length)
      .toBe(count);
    const children = (await backendTasks()).filter((t) => t.parent_task_id === parentId);
    for (const child of children) {
      expect(child).toMatchObject({ status: "todo", priority: "medium", ai_generated: true });
      expect(await page.locator(`[data-task-id="${String(child.id)}"]`).count()).toBe(1);
    }
    const { data: links } = await backend.from("task_folders").select("task_id, folder_id");
    const folderId = links!.find((l) => l.task_id === parentId)!.folder_id;
    expect(
      links!
        .filter((l) => l.folder_id === folderId)
        .map((l) => l.task_id)
        .sort(),
    ).toEqual([parentId, ...children.map((c) => c.id as string)].sort());
    await page.getByRole("button", { name: "Tous les tâches" }).click();
  });

  it("saves suggested prompts on the task without duplicates", async () => {
    const title = "Optimiser la recherche";
    const taskId = await createTask(title, "Index plein texte sur les notes");
    const dialog = page.getByRole("dialog", { name: "AI Prompt Suggestions" });
    const saved: number[] = [];
    for (let round = 0; round < 2; round++) {
      await cardAction(title, "Suggérer des prompts");
      await dialog.waitFor();
      const shown = await dialog.getByTestId("prompt-suggestion").count();
      expect(shown).toBeGreaterThan(0);
      await dialog.getByRole("button", { name: "Save to Task" }).click();
      await dialog.waitFor({ state: "hidden" });
      await expect
        .poll(async () => {
          const task = (await backendTasks()).find((t) => t.id === taskId);
          return (task?.ai_prompts as string[] | undefined)?.length ?? 0;
        })
        .toBe(shown);
      saved.push(shown);
    }
    // The second answer (from the service's cache) repeats the first: nothing is added twice.
    expect(saved[1]).toBe(saved[0]);
    await card(title).getByText(`${saved[0]} saved prompt`).waitFor();
  });

  it("applies the suggested priorities to the selected tasks", async () => {
    await page.getByRole("button", { name: "AI Prioritize" }).click();
    const dialog = page.getByRole("dialog", { name: "AI Task Prioritization" });
    await dialog.waitFor();
    const boxes = dialog.getByRole("listitem");
    const total = await boxes.count();
    expect(total).toBeGreaterThan(1);
    await dialog.getByText(`Select all (${total}/${total})`).click();
    await dialog.getByText(`Select all (0/${total})`).waitFor();
    expect(await dialog.getByRole("button", { name: "Apply (0)" }).isDisabled()).toBe(true);

    const first = boxes.first();
    const firstTitle = (await first.getByRole("checkbox").getAttribute("aria-label"))!;
    const suggested = (await first.getByTestId("suggested-priority").textContent())!.trim();
    await first.getByRole("checkbox").check();
    await dialog.getByRole("button", { name: "Apply (1)" }).click();
    await toast("Priorities updated")
      .filter({ hasText: /Updated 1 task$/ })
      .waitFor();
    const wanted = { Low: "low", Medium: "medium", High: "high" }[suggested];
    await expect
      .poll(async () => (await backendTasks()).find((t) => t.title === firstTitle)?.priority)
      .toBe(wanted);
  });
});
