// Benchmark of moving between two signed-in screens in Chromium against a local service serving the
// built front end: from the click on the page menu's entry to the first paint of the new screen's
// heading, 20 times each way, reported as medians and as a ratio to a full load of the same screen
// (address entered, to the same paint) measured in the same run.
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { startService } from "../../tests/support/service";
import { createConfirmedUser } from "../../tests/support/clients";
import { launchBrowser } from "../../tests/support/browser";

const ROUNDS = 20;
const dist = fileURLToPath(new URL("../dist", import.meta.url));
const screens = [
  { path: "/tasks", label: "Tasks", heading: "Mes Tâches" },
  { path: "/notes", label: "Notes", heading: "Mes Notes" },
];

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** Milliseconds from `start()` to the frame after the heading `text` is in the page. */
async function timeToHeading(page: Page, text: string, start: () => Promise<unknown>) {
  const waiting = page.evaluate(
    (wanted) =>
      new Promise<number>((resolve) => {
        const begun = performance.now();
        const found = () =>
          [...document.querySelectorAll("h1")].some((h) => h.textContent?.includes(wanted));
        const done = () =>
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - begun)));
        if (found()) return done();
        const observer = new MutationObserver(() => {
          if (!found()) return;
          observer.disconnect();
          done();
        });
        observer.observe(document.documentElement, { childList: true, subtree: true });
      }),
    text,
  );
  await start();
  return waiting;
}

export async function main(): Promise<void> {
  const service = await startService({ webRoot: dist });
  const browser = await launchBrowser();
  try {
    const email = `bench-nav-${Date.now()}@example.test`;
    const password = "bench password 1234";
    await createConfirmedUser(service.url, service.serviceRoleKey, email, password);

    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(`${service.url}/login?redirect=/tasks`);
    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Mot de passe").fill(password);
    await page.getByRole("button", { name: "Se connecter" }).click();
    await page.getByRole("heading", { level: 1, name: "Mes Tâches" }).waitFor();

    const inApp: number[] = [];
    for (let round = 0; round < ROUNDS * 2; round++) {
      const target = screens[(round + 1) % 2];
      await page.getByTestId("page-menu").click();
      const entry = page.getByRole("menuitem", { name: target.label, exact: true });
      await entry.waitFor();
      // The clock starts in the page just before the click is delivered.
      inApp.push(await timeToHeading(page, target.heading, () => entry.click()));
    }

    const fullLoad: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const target = screens[round % 2];
      const started = Date.now();
      await page.goto(service.url + target.path, { waitUntil: "commit" });
      await timeToHeading(page, target.heading, async () => {});
      fullLoad.push(Date.now() - started);
    }

    const nav = median(inApp);
    const load = median(fullLoad);
    console.log(
      `navigation between two signed-in screens, click to first paint: median ${nav.toFixed(1)} ms over ${inApp.length}`,
    );
    console.log(
      `full load of the same screens to first paint: median ${load.toFixed(1)} ms over ${fullLoad.length}`,
    );
    console.log(`in-app navigation / full load = ${(nav / load).toFixed(3)}`);
  } finally {
    await browser.close();
    await service.stop();
  }
}
