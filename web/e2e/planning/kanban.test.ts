// The kanban screen in Chromium against the real service: a board from a template, tasks added
// to a column, moved by mouse and keyboard (status from the column, backend row following), an
// order that survives a reload, the WIP warning, a move made offline that Sync delivers, and
// the five exports checked as files.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import Papa from "papaparse";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { launchBrowser, signedInContext } from "../../../tests/support/browser";
import { createConfirmedUser, signInInMemory } from "../../../tests/support/clients";

const webUrl = inject("webUrl");
const email = `kanban-${Date.now()}@example.test`;
const password = "correct horse battery staple";

let browser: Browser;
let context: BrowserContext;
let page: Page;
let backend: SupabaseClient;

/** Waits for a value the page or the backend reaches in its own time (a reload, a replay). */
const eventually = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 20_000 });
const column = (title: string) => page.getByRole("region", { name: title, exact: true });
const card = (title: string) => page.getByTestId("kanban-card").filter({ hasText: title });
const cardTitles = (col: Locator) =>
  col
    .getByTestId("kanban-card")
    .evaluateAll((cards) => cards.map((c) => c.querySelector("h4")!.textContent));

async function backendRows(table: string) {
  const { data, error } = await backend.from(table).select("*");
  if (error) throw error;
  return data as Record<string, unknown>[];
}
const backendTask = async (title: string) =>
  (await backendRows("tasks_decrypted")).find((t) => t.title === title);

async function addTaskTo(col: string, title: string) {
  await column(col).getByRole("button", { name: "Ajouter une tâche" }).last().click();
  const dialog = page.getByRole("dialog", { name: "Nouvelle tâche" });
  await dialog.getByLabel("Titre *").fill(title);
  await dialog.getByRole("button", { name: "Créer la tâche" }).click();
  await dialog.waitFor({ state: "hidden" });
  await column(col).getByTestId("kanban-card").filter({ hasText: title }).waitFor();
}

/** A mouse drag from a card's grip to a point of the target, in small steps as a hand would. */
async function drag(title: string, target: Locator, where: "top" | "middle" = "middle") {
  const grip = card(title).getByRole("button", { name: `Déplacer ${title}` });
  await card(title).hover();
  const from = (await grip.boundingBox())!;
  const to = (await target.boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + 20, from.y + 20, { steps: 5 });
  const y = where === "top" ? to.y + 10 : to.y + to.height / 2;
  await page.mouse.move(to.x + to.width / 2, y, { steps: 15 });
  await page.mouse.move(to.x + to.width / 2 + 2, y + 2, { steps: 2 });
  await page.mouse.up();
}

async function download(format: string) {
  await page.getByRole("button", { name: "Export", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Export Board" });
  await dialog.getByRole("radio", { name: new RegExp(format) }).click();
  const [file] = await Promise.all([
    page.waitForEvent("download"),
    dialog.getByRole("button", { name: "Export", exact: true }).click(),
  ]);
  await dialog.waitFor({ state: "hidden" });
  return { name: file.suggestedFilename(), path: (await file.path())! };
}

beforeAll(async () => {
  await createConfirmedUser(webUrl, inject("serviceRoleKey"), email, password);
  const signedIn = await signInInMemory(webUrl, inject("anonKey"), email, password);
  backend = signedIn.client;
  browser = await launchBrowser();
  context = await signedInContext(browser, signedIn.session);
  page = await context.newPage();
  await page.goto(`${webUrl}/kanban`);
  await page.getByText("Aucun board Kanban").waitFor({ timeout: 60_000 });
});

// A test that stopped mid-drag or mid-dialog leaves the drag overlay or the dialog over the board;
// the next one starts from a freshly loaded board instead.
afterEach(async () => {
  await context.setOffline(false);
  const leftOver = page.locator('[aria-pressed="true"], [role="dialog"], [role="menu"]');
  if ((await leftOver.count()) === 0) return;
  await page.mouse.up();
  await page.reload();
  await page.getByRole("heading", { name: "Kanban Board" }).waitFor();
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
});

describe("kanban screen", () => {
  it("creates a board from the kanban template, stored with its columns", async () => {
    await page.getByRole("button", { name: "Créer un board" }).click();
    const dialog = page.getByRole("dialog", { name: "Créer un nouveau board Kanban" });
    await dialog.getByRole("radio", { name: /Kanban Board/ }).click();
    await dialog.getByLabel("Titre du board (optionnel)").fill("Équipe  produit");
    await dialog.getByRole("button", { name: "Créer le board" }).click();
    await page.getByText("Équipe  produit a été créé avec 3 colonnes").waitFor();
    for (const title of ["To Do", "In Progress", "Done"]) await column(title).waitFor();
    await eventually(async () =>
      (await backendRows("board_columns")).map((c) => [c.title, c.position, c.wip_limit]),
    ).toEqual(
      expect.arrayContaining([
        ["To Do", 0, null],
        ["In Progress", 1, 5],
        ["Done", 2, null],
      ]),
    );
    expect(await backendRows("boards")).toMatchObject([
      { title: "Équipe  produit", is_default: true, template_type: "kanban", color: "#6366f1" },
    ]);
  });

  it("adds tasks to a column and moves one by mouse, the status following the column", async () => {
    await addTaskTo("To Do", "Alpha");
    await addTaskTo("To Do", "Beta");
    await addTaskTo("To Do", "Gamma");
    const todo = (await backendRows("board_columns")).find((c) => c.title === "To Do")!;
    await eventually(() => backendTask("Gamma")).toMatchObject({
      column_id: todo.id,
      board_position: 2,
    });

    await drag("Alpha", column("In Progress"));
    await page.getByText('Déplacée vers "In Progress"').waitFor();
    expect(await cardTitles(column("In Progress"))).toEqual(["Alpha"]);
    await eventually(async () => (await backendTask("Alpha"))?.status).toBe("in-progress");
  });

  it("reorders a column by dropping on a card, and keeps the order after a reload", async () => {
    expect(await cardTitles(column("To Do"))).toEqual(["Beta", "Gamma"]);
    await drag("Gamma", card("Beta"), "top");
    await eventually(() => cardTitles(column("To Do"))).toEqual(["Gamma", "Beta"]);
    await eventually(async () => [
      (await backendTask("Gamma"))?.board_position,
      (await backendTask("Beta"))?.board_position,
    ]).toEqual([0, 1]);
    await page.reload();
    await eventually(() => cardTitles(column("To Do"))).toEqual(["Gamma", "Beta"]);
  });

  it("moves a card with the keyboard alone, one key a column, on a row narrower than the board", async () => {
    // Narrow enough that the next column lies past the middle of a row that scrolls sideways.
    const wide = page.viewportSize()!;
    await page.setViewportSize({ width: 700, height: wide.height });
    try {
      const grip = card("Beta").getByRole("button", { name: "Déplacer Beta" });
      await grip.focus();
      await page.keyboard.press("Space");
      await eventually(() => grip.getAttribute("aria-pressed")).toBe("true");
      // Keys count once the card under the pointer shows: the drag has measured where it starts.
      await page.getByTestId("dragged-card").waitFor();
      await page.keyboard.press("ArrowRight");
      // The live region tells what the keyboard drag is over: the next column's first card, then
      // (once the card has moved there in memory) the column itself.
      await page
        .getByText(/Au-dessus de (la colonne « In Progress »|la tâche « Alpha »)/)
        .waitFor({ state: "attached" });
      await page.keyboard.press("Space");
      await eventually(() => cardTitles(column("In Progress"))).toContain("Beta");
      await eventually(async () => (await backendTask("Beta"))?.status).toBe("in-progress");
    } finally {
      await page.setViewportSize(wide);
    }
  });

  it("refuses a WIP limit that is not a whole number, and warns when a column exceeds it", async () => {
    await column("In Progress")
      .getByRole("button", { name: "Menu de la colonne In Progress" })
      .click();
    await page.getByRole("menuitem", { name: "Modifier la colonne" }).click();
    const dialog = page.getByRole("dialog", { name: "Modifier la colonne" });
    const limit = dialog.getByLabel("Limite WIP (Work In Progress)");
    for (const bad of ["1.5", "-2", "0", "deux"]) {
      await limit.fill(bad);
      await dialog.getByRole("button", { name: "Mettre à jour" }).click();
      await dialog.getByText("La limite WIP doit être un nombre entier positif").waitFor();
    }
    await limit.fill("1");
    await dialog.getByRole("button", { name: "Mettre à jour" }).click();
    await dialog.waitFor({ state: "hidden" });
    const badge = column("In Progress").getByTestId("column-count");
    await eventually(() => badge.textContent()).toBe("2 / 1");
    await badge.getByLabel("Limite WIP dépassée").waitFor();
    await eventually(
      async () =>
        (await backendRows("board_columns")).find((c) => c.title === "In Progress")?.wip_limit,
    ).toBe(1);
  });

  it("keeps a move made offline and delivers it with Sync", async () => {
    await context.setOffline(true);
    try {
      await drag("Beta", column("Done"));
      await page.getByText('Déplacée vers "Done"').first().waitFor();
      await card("Beta").getByLabel("Non synchronisé").waitFor();
      expect((await backendTask("Beta"))?.status).toBe("in-progress");
    } finally {
      await context.setOffline(false);
    }
    await page.getByRole("button", { name: "Outils", exact: true }).click();
    await page.getByRole("button", { name: "Sync", exact: true }).click();
    await page.keyboard.press("Escape");
    await eventually(async () => (await backendTask("Beta"))?.status).toBe("done");
    expect((await backendTask("Beta"))?.completed_at).toBeTruthy();
  });
});

describe("board export", () => {
  it("exports the board as a picture of its size and as a one-page PDF", async () => {
    const area = (await page.locator("#kanban-board-export").boundingBox())!;
    const scale = await page.evaluate(() => window.devicePixelRatio);
    const png = await download("Image");
    expect(png.name).toMatch(/^équipe-produit-\d{4}-\d{2}-\d{2}-\d{6}\.png$/);
    const [width, height, colours] = execFileSync("identify", ["-format", "%w %h %k", png.path])
      .toString()
      .split(" ")
      .map(Number);
    expect(Math.abs(width - area.width * 2 * scale)).toBeLessThanOrEqual(2);
    expect(Math.abs(height - area.height * 2 * scale)).toBeLessThanOrEqual(2);
    expect(colours).toBeGreaterThan(10);

    const pdf = await download("PDF");
    expect(execFileSync("pdfinfo", [pdf.path]).toString()).toMatch(/^Pages:\s+1$/m);
  });

  it("exports tasks with commas, quotes and line breaks as CSV, JSON and Markdown", async () => {
    await addTaskTo("To Do", 'Dire "oui", puis partir');
    const csv = await download("CSV");
    const rows = Papa.parse<string[]>(readFileSync(csv.path, "utf8"), {
      skipEmptyLines: true,
    }).data;
    expect(rows[0]).toEqual([
      "Title",
      "Description",
      "Status",
      "Priority",
      "Tags",
      "Due Date",
      "Completed",
      "Created At",
    ]);
    expect(
      rows
        .slice(1)
        .map((r) => r[0])
        .sort(),
    ).toEqual(["Alpha", "Beta", 'Dire "oui", puis partir', "Gamma"]);

    const json = JSON.parse(readFileSync((await download("JSON")).path, "utf8"));
    expect(json.board.title).toBe("Équipe  produit");
    expect(json.columns.map((c: { title: string }) => c.title)).toEqual([
      "To Do",
      "In Progress",
      "Done",
    ]);
    expect(json.tasks).toHaveLength(4);

    const md = readFileSync((await download("Markdown")).path, "utf8");
    for (const line of ["## To Do", "## In Progress (WIP: 0/1)", "## Done", "### ✅ Beta"]) {
      expect(md.split("\n")).toContain(line);
    }
  });

  it("draws every card of a long column into the picture and the PDF, not only those mounted", async () => {
    const done = (await backendRows("board_columns")).find((c) => c.title === "Done")!;
    const { error } = await backend.from("tasks").insert(
      Array.from({ length: 60 }, (_, i) => ({
        title: `Lot ${i + 1}`,
        status: "done",
        priority: "low",
        board_id: done.board_id,
        column_id: done.id,
        board_position: i + 1,
      })),
    );
    if (error) throw error;
    await page.reload();
    await column("Done").getByText("Lot 1", { exact: true }).waitFor();
    const cards = column("Done").getByTestId("kanban-card");
    const all = 61; // Beta and the lot
    expect(await cards.count()).toBeLessThan(all);

    const scale = await page.evaluate(() => window.devicePixelRatio);
    const png = await download("Image");
    const size = (file: string) =>
      execFileSync("identify", ["-format", "%w %h", file]).toString().split(" ").map(Number);
    const [width, height] = size(png.path);
    // The board on a screen tall enough for every column to show all of its cards, as the
    // picture draws them.
    const screen = page.viewportSize()!;
    await page.setViewportSize({ width: screen.width, height: 8000 });
    try {
      await eventually(() => cards.count()).toBe(all);
      const area = (await page.locator("#kanban-board-export").boundingBox())!;
      expect(Math.abs(width - area.width * 2 * scale)).toBeLessThanOrEqual(2);
      expect(Math.abs(height - area.height * 2 * scale)).toBeLessThanOrEqual(2);
    } finally {
      await page.setViewportSize(screen);
    }

    const pdf = await download("PDF");
    const images = execFileSync("pdfimages", ["-list", pdf.path]).toString().trim().split("\n");
    expect(images).toHaveLength(3); // two heading lines and one image
    expect(images[2].trim().split(/\s+/).slice(3, 5).map(Number)).toEqual([width, height]);
  });
});
