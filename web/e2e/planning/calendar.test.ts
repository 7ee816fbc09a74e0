// The calendar screen in Chromium against the real service: a time block made by selecting a
// range in the week view, moved and resized with the backend following, an unscheduled task
// dropped on the grid, views and filters, the iCalendar export read back by ical.js, and the
// subscription address made, served and revoked, and a crowded day's hidden events listed.
import { readFile } from "node:fs/promises";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import ICAL from "ical.js";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { launchBrowser, signedInContext } from "../../../tests/support/browser";
import { createConfirmedUser, signInInMemory } from "../../../tests/support/clients";

const webUrl = inject("webUrl");
const email = `calendar-${Date.now()}@example.test`;
const password = "correct horse battery staple";

let browser: Browser;
let context: BrowserContext;
let page: Page;
let backend: SupabaseClient;
let userId: string;

async function backendBlocks() {
  const { data, error } = await backend.from("timeblocks").select("*").is("deleted_at", null);
  if (error) throw error;
  return data as { id: string; title: string; start_time: string; end_time: string }[];
}

/** The 15-minute slot of a week-view day column (0 = Monday) at hour h, quarter q. */
const slot = (day: number, hour: number, quarter = 0) =>
  page
    .locator(".rbc-time-content .rbc-day-slot")
    .nth(day)
    .locator(".rbc-time-slot")
    .nth(hour * 4 + quarter);

/**
 * Drags with the mouse from `dy` pixels below the top of one element to `toDy` below another's;
 * with `until`, holds the button at the target until the grid shows what is wanted.
 */
async function drag(from: Locator, to: Locator, dy = 3, toDy = dy, until?: () => Promise<boolean>) {
  const a = (await from.boundingBox())!;
  const b = (await to.boundingBox())!;
  await page.mouse.move(a.x + a.width / 2, a.y + dy);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2, a.y + dy + 5, { steps: 2 });
  await page.mouse.move(b.x + b.width / 2, b.y + toDy, { steps: 12 });
  // One more small step at the target: on a busy machine the grid may not have handled the last
  // move yet when the button comes up, and would end the selection a slot short.
  await page.mouse.move(b.x + b.width / 2 + 1, b.y + toDy, { steps: 1 });
  if (until) await expect.poll(until).toBe(true);
  await page.mouse.up();
}

/** Weekday and clock time in the browser's zone, e.g. "Mon 01:00". */
const paris = new Intl.DateTimeFormat("en-GB", {
  timeZone: "Europe/Paris",
  weekday: "short",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});
const hours = (iso: string) => paris.format(new Date(iso));

beforeAll(async () => {
  await createConfirmedUser(webUrl, inject("serviceRoleKey"), email, password);
  const signedIn = await signInInMemory(webUrl, inject("anonKey"), email, password);
  backend = signedIn.client;
  userId = signedIn.userId;
  for (const task of [
    { title: "À planifier", priority: "high", estimated_hours: 2 },
    { title: "Revue hebdo", priority: "low", due_date: new Date().toISOString(), all_day: true },
  ]) {
    const { error } = await backend.from("tasks").insert({ status: "todo", ...task });
    if (error) throw error;
  }
  browser = await launchBrowser();
  context = await signedInContext(browser, signedIn.session, {
    acceptDownloads: true,
    timezoneId: "Europe/Paris",
  });
  page = await context.newPage();
  await page.goto(`${webUrl}/calendar`);

  await page.getByText("Tâches non planifiées").waitFor({ timeout: 60_000 });
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
});

describe("calendar screen", () => {
  it("creates a time block by selecting a range in the week view", async () => {
    await page.getByRole("button", { name: "Week", exact: true }).click();
    await slot(0, 1).scrollIntoViewIfNeeded();
    // Released once the grid's selection reads up to 2:00.
    await drag(slot(0, 1), slot(0, 1, 3), 3, 3, async () =>
      /2:00/.test((await page.locator(".rbc-slot-selection").textContent()) ?? ""),
    );
    const dialog = page.getByRole("dialog", { name: "Nouveau bloc de temps" });
    await dialog.getByLabel("Titre *").fill("Deep Work Session");
    await dialog.getByRole("button", { name: "Créer" }).click();
    await dialog.waitFor({ state: "hidden" });
    await page.getByTestId("calendar-event").filter({ hasText: "Deep Work Session" }).waitFor();
    await expect
      .poll(async () =>
        (await backendBlocks()).map((b) => [b.title, hours(b.start_time), hours(b.end_time)]),
      )
      .toEqual([["Deep Work Session", "Mon 01:00", "Mon 02:00"]]);
  });

  it("warns about an overlap, and refuses an end before the start without losing the form", async () => {
    await drag(slot(0, 0, 2), slot(0, 1, 1));
    const dialog = page.getByRole("dialog", { name: "Nouveau bloc de temps" });
    await dialog
      .getByTestId("block-conflicts")
      .getByText("Deep Work Session (01:00 - 02:00)")
      .waitFor();
    await dialog.getByLabel("Titre *").fill("Chevauchement");
    await dialog.getByLabel("Fin *").fill(await dialog.getByLabel("Début *").inputValue());
    await dialog.getByRole("button", { name: "Créer" }).click();
    await dialog.getByText("L'heure de fin doit être après l'heure de début").waitFor();
    await expect(dialog.getByLabel("Titre *").inputValue()).resolves.toBe("Chevauchement");
    await dialog.getByRole("button", { name: "Annuler" }).click();
    await dialog.waitFor({ state: "hidden" });
    expect(await backendBlocks()).toHaveLength(1);
  });

  it("moves the block to Tuesday and resizes it, the backend following", async () => {
    const event = page.locator(".rbc-event").filter({ hasText: "Deep Work Session" });
    // Held by its middle, away from the resize handles at its ends.
    const middle = (await event.boundingBox())!.height / 2;
    await drag(event, slot(1, 3), middle, middle + 3);
    await page.getByText("Time block moved").waitFor();
    await expect
      .poll(async () =>
        (await backendBlocks()).map((b) => [hours(b.start_time), hours(b.end_time)]),
      )
      .toEqual([["Tue 03:00", "Tue 04:00"]]);
    await event.hover();
    await drag(event.locator(".rbc-addons-dnd-resize-ns-anchor").last(), slot(1, 5), 2, 3);
    await page.getByText("Time block resized").waitFor();
    await expect
      .poll(async () =>
        (await backendBlocks()).map((b) => [hours(b.start_time), hours(b.end_time)]),
      )
      .toEqual([["Tue 03:00", "Tue 05:00"]]);
  });

  it("drops an unscheduled task on the grid for its estimate", async () => {
    const entry = page.getByTestId("unscheduled-task").filter({ hasText: "À planifier" });
    const target = (await slot(2, 6).boundingBox())!;
    // The grid's event layer lies over the slots; the drop lands on the column all the same.
    await entry.dragTo(slot(2, 6), { targetPosition: { x: target.width / 2, y: 3 }, force: true });
    await page.getByText("Task scheduled").waitFor();
    await entry.waitFor({ state: "detached" });
    await expect
      .poll(async () => {
        const { data } = await backend
          .from("tasks_decrypted")
          .select("start_time,end_time")
          .eq("title", "À planifier");
        return data?.map((t) => [hours(t.start_time), hours(t.end_time)]);
      })
      .toEqual([["Wed 06:00", "Wed 08:00"]]);
  });

  it("switches views and filters events by kind and priority", async () => {
    const titles = () => page.getByTestId("calendar-event").allTextContents();
    await page.getByRole("button", { name: "Agenda", exact: true }).click();
    await page.locator(".rbc-agenda-view").waitFor();
    await page.getByRole("button", { name: "Month", exact: true }).click();
    await page.locator(".rbc-month-view").waitFor();
    await expect.poll(titles).toContain("Revue hebdo");
    await page.getByRole("button", { name: "Filters" }).click();
    const sheet = page.getByRole("dialog", { name: "Calendar Filters" });
    await sheet.getByLabel("Basse").uncheck();
    await sheet.getByLabel("Blocs de temps").uncheck();
    await page.keyboard.press("Escape");
    await expect.poll(titles).not.toContain("Revue hebdo");
    expect(await titles()).not.toContain("Deep Work Session");
    await page.getByRole("button", { name: "Filters" }).click();
    await sheet.getByLabel("Basse").check();
    await sheet.getByLabel("Blocs de temps").check();
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Timeline", exact: true }).click();
    await page.getByTestId("timeline").getByText("Sans projet").waitFor();
    await page.getByRole("button", { name: "Week", exact: true }).click();
  });

  it("exports every task and block as iCalendar that ical.js reads back", async () => {
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Export" }).click(),
    ]);
    expect(download.suggestedFilename()).toMatch(/^orvanta-calendar-\d{4}-\d{2}-\d{2}\.ics$/);
    const text = await readFile((await download.path())!, "utf8");
    const events = new ICAL.Component(ICAL.parse(text))
      .getAllSubcomponents("vevent")
      .map((v) => new ICAL.Event(v));
    const [block] = await backendBlocks();
    const exported = Object.fromEntries(
      events.map((e) => [e.summary, e.startDate.toJSDate().toISOString()]),
    );
    expect(exported["Deep Work Session"]).toBe(new Date(block.start_time).toISOString());
    expect(Object.keys(exported).sort()).toEqual([
      "Deep Work Session",
      "Revue hebdo",
      "À planifier",
    ]);
    await page.getByText("Calendar exported").waitFor();
  });

  it("makes a subscription address serving the same events, which answers 404 once revoked", async () => {
    await page.getByRole("button", { name: "Créer une adresse" }).click();
    const address = await page.getByLabel("Adresse d'abonnement").inputValue();
    const res = await fetch(address);
    expect(res.status).toBe(200);
    const summaries = new ICAL.Component(ICAL.parse(await res.text()))
      .getAllSubcomponents("vevent")
      .map((v) => String(v.getFirstPropertyValue("summary")))
      .sort();
    expect(summaries).toEqual(["Deep Work Session", "Revue hebdo", "À planifier"]);
    await page.getByRole("button", { name: "Révoquer" }).click();
    await page.getByText("Adresse d'abonnement révoquée").waitFor();
    expect((await fetch(address)).status).toBe(404);
  });

  it("counts a crowded day's hidden events on its link and lists them all", async () => {
    // Written to the local database the screen reads, as synced records.
    const now = new Date();
    const titles = Array.from({ length: 30 }, (_, i) => `Rush ${String(i).padStart(2, "0")}`);
    await page.evaluate(
      ({ titles, userId, year, month }) =>
        new Promise<void>((resolve, reject) => {
          const open = indexedDB.open("OrvantaDB");
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const db = open.result;
            const tx = db.transaction("time_blocks", "readwrite");
            titles.forEach((title, i) => {
              const start = new Date(year, month, 15, 9, i);
              tx.objectStore("time_blocks").put({
                id: crypto.randomUUID(),
                user_id: userId,
                title,
                start_time: start,
                end_time: new Date(start.getTime() + 10 * 60_000),
                color: "#3b82f6",
                is_locked: false,
                is_recurring: false,
                version: 1,
                created_at: start,
                updated_at: start,
                synced: true,
              });
            });
            tx.oncomplete = () => {
              db.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
        }),
      { titles, userId, year: now.getFullYear(), month: now.getMonth() },
    );
    await page.reload();
    await page.getByRole("button", { name: "Month", exact: true }).click();
    const grid = page.locator(".rbc-month-view");
    const link = grid.locator(".rbc-show-more");
    await link.first().waitFor();
    expect(await link.count()).toBe(1);
    const hidden = Number((await link.textContent())!.match(/^\+(\d+) more$/)![1]);
    await link.click();
    const dialog = page.getByRole("dialog");
    const listed = await dialog.getByTestId("calendar-event").allTextContents();
    expect(listed.filter((title) => title.startsWith("Rush"))).toEqual(titles);
    const shown = (await grid.getByTestId("calendar-event").allTextContents()).filter((title) =>
      listed.includes(title),
    );
    expect(shown.length).toBeGreaterThan(0);
    expect(hidden + shown.length).toBe(listed.length);
    await dialog.getByRole("button", { name: "Rush 29" }).click();
    const form = page.getByRole("dialog", { name: "Modifier le bloc de temps" });
    await expect(form.getByLabel("Titre *").inputValue()).resolves.toBe("Rush 29");
    await form.getByRole("button", { name: "Annuler" }).click();
    await form.waitFor({ state: "hidden" });
  });
});
