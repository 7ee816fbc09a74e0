// The main frame's keyboard layer and command palette in Chromium, signed in through the real
// login screen: "g" then "t" opens the tasks screen, "g" typed in a text field stays text, and the
// palette typed "focus" lists exactly the two Pomodoro entries.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  launchBrowser,
  openPage,
  settledPath,
  type WatchedPage,
} from "../../../tests/support/browser";
import { confirmedUser, PASSWORD } from "../../../tests/support/project";
import { signInThroughUi } from "../../../tests/support/screens";

let browser: Browser;
let watched: WatchedPage;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  watched = await openPage(browser);
  page = watched.page;
  const { email } = await confirmedUser("keys");
  await signInThroughUi(page, email, PASSWORD);
  await settledPath(page, "/dashboard");
  await page.getByRole("heading", { level: 1, name: "Dashboard" }).waitFor();
});

afterAll(async () => {
  await browser?.close();
});

const palette = () => page.getByRole("dialog");
const paletteInput = () => page.getByPlaceholder("Type a command or search...");

describe("keyboard layer", () => {
  it("opens the tasks screen with g then t", async () => {
    await page.keyboard.press("g");
    await page.getByText("Press key:").waitFor();
    await page.keyboard.press("t");
    expect(await settledPath(page, "/tasks")).toBe("/tasks");
    await page.getByRole("heading", { level: 1, name: "Mes Tâches" }).waitFor();
  });

  it("leaves g to a text field", async () => {
    await page.keyboard.press("Control+k");
    await paletteInput().waitFor();
    await page.keyboard.press("g");
    await page.keyboard.press("d");
    expect(await paletteInput().inputValue()).toBe("gd");
    expect(new URL(page.url()).pathname).toBe("/tasks");
    await page.keyboard.press("Escape");
    await palette().waitFor({ state: "detached" });
  });
});

describe("command palette", () => {
  it('lists exactly the two Pomodoro entries for "focus"', async () => {
    await page.keyboard.press("Control+k");
    await paletteInput().fill("focus");
    const options = palette().getByRole("option");
    await expect.poll(() => options.allInnerTexts()).toHaveLength(2);
    const texts = await options.allInnerTexts();
    expect(texts[0]).toBe("Go to Pomodoro");
    expect(texts[1]).toMatch(/^Start Pomodoro Timer/);
    await page.keyboard.press("Escape");
  });

  it("runs an entry and closes, and toggles with the modifier and K", async () => {
    await page.keyboard.press("Control+k");
    await paletteInput().fill("kanban");
    await page.keyboard.press("Enter");
    expect(await settledPath(page, "/kanban")).toBe("/kanban");
    await palette().waitFor({ state: "detached" });
    await page.keyboard.press("Control+k");
    await paletteInput().waitFor();
    await page.keyboard.press("Control+k");
    await palette().waitFor({ state: "detached" });
  });
});
