// The tasks screen, the folders panel and the task form fit the window at the desktop program's
// 800×600 and at 1920×1080: every control inside the window (or the panel that scrolls it), no two
// controls on top of each other, the form's submit button reachable, the panel titled once, and a
// long folder name cut short with its full name on hover. Checked on element bounds in Chromium.
import { mkdirSync } from "node:fs";
import { format, setDate } from "date-fns";
import { fr } from "date-fns/locale";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { createConfirmedUser, SESSION_KEY, signInInMemory } from "../../../tests/support/clients";
import { launchBrowser } from "../../../tests/support/browser";

const webUrl = inject("webUrl");
const email = `layout-${Date.now()}@example.test`;
const password = "correct horse battery staple";
const LONG_NAME =
  "Un dossier au nom vraiment très long qui ne tiendra jamais dans la colonne des dossiers";
/** Set to a folder to keep a screenshot of every case there. */
const SHOTS = process.env.LAYOUT_SHOTS_DIR;

let browser: Browser;
let context: BrowserContext;
let page: Page;

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Faults of the visible controls under `root`: a control outside the window across, or outside the
 * scrolling panel it sits in, and pairs of controls that cover each other (nested ones aside).
 */
function layoutFaults(root: Locator): Promise<string[]> {
  return root.evaluate((rootElement) => {
    const selector =
      'button, a[href], input:not([type="hidden"]), select, textarea, [role="tab"], [role="treeitem"], [role="switch"]';
    const name = (el: Element) =>
      `${el.tagName.toLowerCase()}"${(el.getAttribute("aria-label") ?? el.textContent ?? "").trim().slice(0, 40)}"`;
    const visible = [rootElement, ...rootElement.querySelectorAll(selector)].filter((el) => {
      if (el === rootElement && !el.matches(selector)) return false;
      const r = el.getBoundingClientRect();
      const style = getComputedStyle(el);
      return r.width > 1 && r.height > 1 && style.visibility !== "hidden";
    });
    const faults: string[] = [];
    const scroller = (el: Element): Element | null => {
      for (let p = el.parentElement; p; p = p.parentElement) {
        const { overflowX, overflowY } = getComputedStyle(p);
        if ([overflowX, overflowY].some((o) => o === "auto" || o === "scroll" || o === "hidden"))
          return p;
      }
      return null;
    };
    for (const el of visible) {
      const r = el.getBoundingClientRect();
      if (r.left < -0.5 || r.right > window.innerWidth + 0.5)
        faults.push(`${name(el)} leaves the window across (${r.left}..${r.right})`);
      const box = scroller(el);
      if (box && box !== document.documentElement && box !== document.body) {
        const b = box.getBoundingClientRect();
        if (r.left < b.left - 0.5 || r.right > b.right + 0.5)
          faults.push(`${name(el)} leaves its panel across`);
      }
    }
    for (let i = 0; i < visible.length; i++) {
      for (let j = i + 1; j < visible.length; j++) {
        const [a, b] = [visible[i], visible[j]];
        if (a.contains(b) || b.contains(a)) continue;
        const [ra, rb] = [a.getBoundingClientRect(), b.getBoundingClientRect()];
        const across = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
        const down = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
        if (across > 1 && down > 1) faults.push(`${name(a)} covers ${name(b)}`);
      }
    }
    return faults;
  });
}

const insideWindow = (box: Box | null, { width, height }: { width: number; height: number }) =>
  box !== null &&
  box.x >= 0 &&
  box.y >= 0 &&
  box.x + box.width <= width + 0.5 &&
  box.y + box.height <= height + 0.5;

async function expectFits(root: Locator, label: string) {
  expect(await layoutFaults(root), label).toEqual([]);
  const wide = await page.evaluate(
    () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
  );
  expect(wide, `${label}: the page scrolls sideways`).toBeLessThanOrEqual(0);
}

/** The long folder's name: cut short inside its row, the full name on hover. */
async function expectTruncatedName(panel: Locator) {
  const row = panel.getByRole("treeitem", { name: LONG_NAME });
  const nameBox = row.locator("[data-folder-name]");
  const [rowBox, textBox] = [await row.boundingBox(), await nameBox.boundingBox()];
  expect(textBox!.x + textBox!.width).toBeLessThanOrEqual(rowBox!.x + rowBox!.width + 0.5);
  expect(await nameBox.evaluate((el) => el.scrollWidth > el.clientWidth)).toBe(true);
  expect(await nameBox.getAttribute("title")).toBe(LONG_NAME);
}

async function shot(label: string) {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: `${SHOTS}/${label}.png` });
}

beforeAll(async () => {
  await createConfirmedUser(webUrl, inject("serviceRoleKey"), email, password);
  const { session } = await signInInMemory(webUrl, inject("anonKey"), email, password);
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  await context.addInitScript(
    ([key, value]) => {
      if (!localStorage.getItem(key)) localStorage.setItem(key, value);
    },
    [SESSION_KEY, session] as const,
  );
  page = await context.newPage();
  await page.goto(`${webUrl}/tasks`);
  await page.getByRole("heading", { name: "Mes Tâches" }).waitFor({ timeout: 60_000 });
  // A long folder, selected, so the new task's card carries its name as a badge too.
  await page.getByRole("button", { name: "Nouveau dossier" }).click();
  await page.getByLabel("Nom du dossier *").fill(LONG_NAME);
  await page.getByRole("button", { name: "Créer", exact: true }).click();
  await page.getByRole("treeitem", { name: LONG_NAME }).click();
  await page.getByRole("button", { name: "Nouvelle tâche" }).click();
  const form = page.getByRole("dialog", { name: "Créer une nouvelle tâche" });
  await form.getByLabel("Titre *").fill("Préparer la revue trimestrielle avec toute l'équipe");
  await form.getByRole("button", { name: "Créer la tâche" }).click();
  await form.waitFor({ state: "hidden" });
  await page.getByTestId("task-card").waitFor();
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
});

const viewports = [
  { width: 800, height: 600 },
  { width: 1920, height: 1080 },
] as const;

describe.each(viewports)("at $width×$height", (viewport) => {
  const size = `${viewport.width}x${viewport.height}`;
  const narrow = viewport.width < 1024;

  beforeAll(async () => {
    await page.setViewportSize(viewport);
  });

  it("shows the task screen inside the window", async () => {
    await page.getByRole("heading", { name: "Mes Tâches" }).waitFor();
    await shot(`tasks-${size}`);
    await expectFits(page.locator("main"), "task screen");
    const card = page.getByTestId("task-card");
    const badge = card.getByTitle(LONG_NAME);
    const [cardBox, badgeBox] = [await card.boundingBox(), await badge.boundingBox()];
    expect(badgeBox!.x + badgeBox!.width).toBeLessThanOrEqual(cardBox!.x + cardBox!.width);
    // The heading row keeps a margin from the window's edges.
    const search = await page.getByPlaceholder("Rechercher une tâche...").boundingBox();
    expect(search!.x).toBeGreaterThanOrEqual(16);
    expect(search!.x + search!.width).toBeLessThanOrEqual(viewport.width - 16);
  });

  it("shows the folders panel inside the window, titled once", async () => {
    let panel: Locator;
    if (narrow) {
      await page.getByRole("button", { name: "Dossiers", exact: true }).click();
      panel = page.getByRole("dialog", { name: "Dossiers" });
    } else {
      panel = page.getByRole("navigation", { name: "Dossiers" });
    }
    await panel.getByRole("treeitem", { name: LONG_NAME }).waitFor();
    await shot(`folders-${size}`);
    expect(insideWindow(await panel.boundingBox(), viewport)).toBe(true);
    await expect(panel.getByText("Dossiers", { exact: true }).count()).resolves.toBe(1);
    await expectFits(panel, "folders panel");
    await expectTruncatedName(panel);
    await panel.getByRole("treeitem", { name: LONG_NAME }).hover();
    if (narrow) {
      await page.keyboard.press("Escape");
      await panel.waitFor({ state: "hidden" });
    }
  });

  it("shows the task form with its time pickers inside the window, the submit reachable", async () => {
    await page.getByRole("button", { name: "Nouvelle tâche" }).click();
    const form = page.getByRole("dialog", { name: "Créer une nouvelle tâche" });
    await form.getByRole("switch", { name: "Time blocking" }).check();
    await form.getByRole("button", { name: "Heure de début", exact: true }).click();
    const day15 = format(setDate(new Date(), 15), "d MMMM yyyy", { locale: fr });
    await page.getByRole("gridcell", { name: day15, exact: true }).click();
    await page.keyboard.press("Escape"); // closes the picker only
    await expect(form.getByRole("button", { name: "Heure de fin" }).textContent()).resolves.toMatch(
      /à 10:00$/,
    );
    await shot(`form-${size}`);
    expect(insideWindow(await form.boundingBox(), viewport)).toBe(true);
    await expectFits(form, "task form");
    const submit = form.getByRole("button", { name: "Créer la tâche" });
    await submit.scrollIntoViewIfNeeded();
    const box = await submit.boundingBox();
    expect(insideWindow(box, viewport)).toBe(true);
    // Nothing covers it: the point at its centre belongs to the button.
    const hit = await page.evaluate(
      ({ x, y }) => document.elementFromPoint(x, y)?.closest("button")?.textContent ?? null,
      { x: box!.x + box!.width / 2, y: box!.y + box!.height / 2 },
    );
    expect(hit).toBe("Créer la tâche");
    await form.getByRole("button", { name: "Annuler" }).click();
    await form.waitFor({ state: "hidden" });
  });
});
