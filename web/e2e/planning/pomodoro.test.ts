// The pomodoro timer in Chromium against the real service: started from a task card, it keeps
// running across screens; its end shows a notification, and the recorded session shows on
// /pomodoro and reaches the backend, where another account does not see it.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchBrowser, openSignedIn } from "../../../tests/support/browser";
import { createConfirmedUser, signInInMemory } from "../../../tests/support/clients";

const webUrl = inject("webUrl");
const password = "correct horse battery staple";
const taskTitle = "Relire le chapitre 3";

let browser: Browser;
let context: BrowserContext;
let page: Page;
let backend: SupabaseClient;

async function signIn(tag: string) {
  const email = `${tag}-${Date.now()}@example.test`;
  await createConfirmedUser(webUrl, inject("serviceRoleKey"), email, password);
  return signInInMemory(webUrl, inject("anonKey"), email, password);
}

// The header's wide layout (the narrow one holds its own widget, hidden at this size).
const header = () => page.locator('[data-layout="wide"]');
const widget = () => header().getByTestId("pomodoro-widget");

beforeAll(async () => {
  const signedIn = await signIn("pomodoro");
  backend = signedIn.client;
  browser = await launchBrowser();
  ({ context, page } = await openSignedIn(
    browser,
    `${webUrl}/tasks`,
    signedIn.session,
    "Mes Tâches",
    async (context) => {
      await context.grantPermissions(["notifications"], { origin: webUrl });
      await context.addInitScript(() => {
        // A one-minute work phase, as the widget's settings panel would save it.
        localStorage.setItem("pomodoro_settings", JSON.stringify({ workDuration: 1 }));
        // Notifications the page shows are kept where the test can read them.
        const shown: { title: string; body?: string }[] = [];
        (window as unknown as { shownNotifications: typeof shown }).shownNotifications = shown;
        const Real = window.Notification;
        class Recorded extends Real {
          constructor(title: string, options?: NotificationOptions) {
            super(title, options);
            shown.push({ title, body: options?.body });
          }
        }
        window.Notification = Recorded as typeof Notification;
      });
    },
  ));
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
});

describe("pomodoro timer", () => {
  it("runs from a task card across screens and records the finished work phase", async () => {
    await page.getByRole("button", { name: "Nouvelle tâche" }).click();
    const form = page.getByRole("dialog", { name: "Créer une nouvelle tâche" });
    await form.getByLabel("Titre *").fill(taskTitle);
    await form.getByRole("button", { name: "Créer la tâche" }).click();
    const card = page.getByTestId("task-card").filter({ hasText: taskTitle });
    await card.waitFor();
    const taskId = await card.getAttribute("data-task-id");

    await card.getByRole("button", { name: "Actions" }).click();
    await page.getByRole("menuitem", { name: "Démarrer Pomodoro" }).click();
    await widget().waitFor();
    expect(await widget().getAttribute("data-status")).toBe("work");
    await expect.poll(() => widget().getByRole("timer").textContent()).toMatch(/^00:[0-5]\d$/);

    // Client-side moves keep the program, and so the timer, running.
    await page.keyboard.press("g");
    await page.keyboard.press("d");
    await page.waitForURL((url) => url.pathname === "/dashboard");
    expect(await widget().getAttribute("data-status")).toBe("work");

    // The one-minute phase ends on its own.
    await header().getByRole("button", { name: "Pomodoro Timer" }).waitFor({ timeout: 90_000 });
    await expect
      .poll(() =>
        page.evaluate(
          () => (window as unknown as { shownNotifications: unknown[] }).shownNotifications,
        ),
      )
      .toEqual([
        { title: "✅ Session de travail terminée !", body: "Temps de prendre une pause." },
      ]);

    await page.keyboard.press("g");
    await page.keyboard.press("p");
    await page.getByRole("heading", { name: "Statistiques Pomodoro" }).waitFor();
    const recent = page.getByRole("list", { name: "Sessions récentes" }).getByRole("listitem");
    await recent.first().waitFor();
    expect(await recent.count()).toBe(1);
    expect(await recent.first().textContent()).toMatch(/1 minutes.*Complétée/);
    expect(await page.getByTestId("figure-Aujourd'hui").textContent()).toBe("1");
    expect(await page.getByTestId("figure-Taux de complétion").textContent()).toBe("100%");

    await expect
      .poll(async () => (await backend.from("pomodoro_sessions").select("*")).data)
      .toMatchObject([
        { task_id: taskId, session_type: "work", duration_minutes: 1, was_interrupted: false },
      ]);
    const other = await signIn("pomodoro-other");
    const { data: seen } = await other.client.from("pomodoro_sessions").select("*");
    expect(seen).toEqual([]);
    const { data: changed } = await other.client
      .from("pomodoro_sessions")
      .update({ duration_minutes: 99 })
      .neq("id", "00000000-0000-0000-0000-000000000000")
      .select();
    expect(changed).toEqual([]);
  });
});
