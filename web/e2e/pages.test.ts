// Every page of the static export in Chromium, served as the desktop and web platforms serve it:
// each route and its deep links show their screen, unknown addresses the landing page, the
// settings script runs before the bundle, pages load only their own code, and nothing logs errors.
import { mkdirSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page, Request } from "playwright-core";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { DEFAULT_TITLE, pages } from "../src/app/pages";
import { launchBrowser, openPage, type WatchedPage } from "../../tests/support/browser";

const resultsDir = fileURLToPath(new URL("../../build/test-results/", import.meta.url));
const webUrl = inject("webUrl");
let browser: Browser;
// One page for all visits (a new context costs more than a second here); every visit is a full
// document load, and the page's problems are cleared before each.
let shared: WatchedPage;

beforeAll(async () => {
  browser = await launchBrowser();
  shared = await openPage(browser);
});

afterAll(async () => {
  await browser?.close();
});

/** Opens an address, waits for a level-1 heading, returns what the page showed. */
async function visit(address: string, inspect?: (page: Page) => Promise<void>, endPath?: string) {
  const { page, problems } = shared;
  problems.length = 0;
  const scripts: string[] = [];
  const onRequest = (request: Request) => {
    if (request.resourceType() === "script") scripts.push(new URL(request.url()).pathname);
  };
  page.on("request", onRequest);
  try {
    await page.goto(webUrl + address);
    if (endPath) await page.waitForURL((url) => url.pathname.replace(/\/$/, "") === endPath);
    const heading = page.getByRole("heading", { level: 1 });
    await heading.waitFor({ state: "visible" });
    const shown = {
      heading: (await heading.innerText()).replace(/\s+/g, " "),
      title: await page.title(),
      scripts,
    };
    await inspect?.(page);
    return { ...shown, problems: [...problems] };
  } finally {
    page.off("request", onRequest);
  }
}

// Visited signed out (and, for the callback, with no code), these pages end on sign-in.
const loginPage = pages.find((page) => page.path === "/login")!;
const endsOnLogin = new Set(["/dashboard", "/logout", "/auth/callback"]);

describe("routes", () => {
  it.each(pages.map((page) => [page.path, page] as const))(
    "%s shows its screen",
    async (path, page) => {
      const redirected = endsOnLogin.has(path);
      const shown = await visit(path, undefined, redirected ? loginPage.path : undefined);
      const expected = redirected ? loginPage : page;
      expect(shown.heading).toContain(expected.heading);
      expect(shown.title).toBe(expected.title ?? DEFAULT_TITLE);
      expect(shown.problems).toEqual([]);
    },
  );

  it.each(["/tasks", "/tasks/", "/tasks?id=123", "/admin/database/"])(
    "deep link %s opens its screen",
    async (address) => {
      const shown = await visit(address);
      const expected = address.startsWith("/tasks") ? "Mes Tâches" : "Performance Base de Données";
      expect(shown.heading).toBe(expected);
      expect(shown.problems).toEqual([]);
    },
  );

  it.each(["/settings", "/TASKS", "/tasks/unknown/deeper", "/notifications", "/caf%C3%A9%20x"])(
    "unknown address %s shows the landing page",
    async (address) => {
      const shown = await visit(address);
      expect(shown.heading).toContain("Votre assistant de");
      expect(shown.title).toBe(DEFAULT_TITLE);
      expect(shown.problems).toEqual([]);
    },
  );

  it("the not-found document shows the not-found page", async () => {
    const watched = await openPage(browser);
    try {
      await watched.page.goto(`${webUrl}/404.html`);
      await watched.page.getByText("This page could not be found.").waitFor();
      expect(await watched.page.title()).toBe("404: This page could not be found.");
      expect(watched.problems).toEqual([]);
    } finally {
      await watched.close();
    }
  });
});

describe("page loading", () => {
  it("runs the settings script before the application", async () => {
    await visit("/login", async (page) => {
      const config = await page.evaluate(
        () => (window as { __ORVANTA_CONFIG__?: Record<string, string> }).__ORVANTA_CONFIG__,
      );
      expect(Object.keys(config ?? {}).sort()).toEqual([
        "apiBaseUrl",
        "supabaseAnonKey",
        "supabaseUrl",
      ]);
    });
  });

  it("loads no signed-in screen's code on the landing page", async () => {
    const shown = await visit("/");
    const names = shown.scripts.map((script) => script.replace(/^\/assets\/|-[\w-]+\.js$/g, ""));
    expect(names).toContain("LandingPage");
    expect(names).not.toContain("MainFrame");
    expect(names.filter((name) => name.endsWith("Page"))).toEqual(["LandingPage"]);
  });

  it("navigates in the page from the landing page to sign-in and back", async () => {
    await visit("/", async (page) => {
      await page.getByRole("link", { name: "Connexion" }).click();
      await page.getByRole("heading", { level: 1, name: "Connexion" }).waitFor();
      expect(new URL(page.url()).pathname).toBe("/login");
      await page.goBack();
      await page.getByRole("heading", { level: 1, name: /Votre assistant de/ }).waitFor();
    });
  });
});

describe("screenshot", () => {
  it("draws the landing page (not a blank window)", async () => {
    mkdirSync(resultsDir, { recursive: true });
    let png = Buffer.alloc(0);
    await visit("/", async (page) => {
      png = await page.screenshot();
    });
    writeFileSync(`${resultsDir}/web-landing.png`, png);

    // Decode the screenshot in a blank page and measure how much of it differs from its corner.
    const watched = await openPage(browser);
    try {
      const stats = await watched.page.evaluate(async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext("2d")!;
        context.drawImage(image, 0, 0);
        const { data } = context.getImageData(0, 0, image.width, image.height);
        const colours = new Set<number>();
        let differing = 0;
        for (let i = 0; i < data.length; i += 4) {
          colours.add((data[i] >> 4) | ((data[i + 1] >> 4) << 4) | ((data[i + 2] >> 4) << 8));
          const delta =
            Math.abs(data[i] - data[0]) +
            Math.abs(data[i + 1] - data[1]) +
            Math.abs(data[i + 2] - data[2]);
          if (delta > 48) differing++;
        }
        return { colours: colours.size, differingShare: differing / (data.length / 4) };
      }, png.toString("base64"));
      expect(stats.colours).toBeGreaterThan(8);
      expect(stats.differingShare).toBeGreaterThan(0.01);
    } finally {
      await watched.close();
    }
  });
});
