// Sign-up and sign-in in the real desktop window under Xvfb, against the service its front end was
// built for (the address in web/dist/config.js, the data folder of `make run`): sign up through the
// screens, open the mailed confirmation link in the window, land signed in, and take a screenshot.
import { spawn, execFileSync, type ChildProcess } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  binDir,
  lockIsFree,
  makeUserHome,
  programPath,
  waitFor,
  type UserHome,
} from "./support/program";
import { Driver, type Session } from "./support/webdriver";
import { findConfirmationLink } from "../../../tests/support/mail";

const root = resolve(fileURLToPath(new URL("../../..", import.meta.url)));
const resultsDir = join(root, "build", "test-results");
const dataDir =
  process.env.ORVANTA_DATA_DIR ??
  join(process.env.XDG_DATA_HOME ?? join(homedir(), ".local", "share"), "orvanta-server");

/** The service address the desktop front end was built with. */
function builtServiceUrl(): string {
  const script = readFileSync(join(root, "web", "dist", "config.js"), "utf8");
  const json = script.slice(script.indexOf("{"), script.lastIndexOf("}") + 1);
  const url = (JSON.parse(json) as { supabaseUrl?: string }).supabaseUrl;
  if (!url) throw new Error("web/dist/config.js names no service: build with scripts/build");
  return url;
}

async function healthy(url: string): Promise<boolean> {
  try {
    return (await fetch(`${url}/health`)).ok;
  } catch {
    return false;
  }
}

let serviceUrl: string;
let service: ChildProcess | undefined;
let serviceGone: Promise<unknown> = Promise.resolve();
let home: UserHome;
let driver: Driver;

beforeAll(async () => {
  serviceUrl = builtServiceUrl();
  if (!(await healthy(serviceUrl))) {
    // The confirmation link must be allowed to return to the window's own scheme.
    service = spawn(
      join(binDir, "orvanta-server"),
      [
        "--data-dir",
        dataDir,
        "--listen",
        new URL(serviceUrl).host,
        "--redirect-allow",
        "orvanta://localhost",
      ],
      { stdio: "ignore" },
    );
    const started = service;
    serviceGone = new Promise((done) => {
      started.once("exit", done);
      started.once("error", done);
    });
    await waitFor(() => healthy(serviceUrl), 90_000);
  }
  home = makeUserHome();
  driver = await Driver.start(home.env);
}, 120_000);

afterAll(async () => {
  driver?.stop();
  home?.remove();
  if (service?.exitCode === null) service.kill("SIGTERM");
  await serviceGone;
});

/** Types into a React-controlled field the way a keyboard would (value setter, then input event). */
function fill(s: Session, selector: string, value: string) {
  return s.execute(
    `const field = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[1]);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    [selector, value],
  );
}

const path = async (s: Session) => new URL(await s.url()).pathname.replace(/\/$/, "");
const headingShown = (s: Session, text: string) =>
  s.execute<boolean>(
    `return [...document.querySelectorAll("h1")].some((h) => h.textContent.includes(arguments[0]))`,
    [text],
  );

/** waitFor that says where the window was when it gave up. */
async function until(
  s: Session,
  what: string,
  check: () => Promise<boolean> | boolean,
  ms = 30_000,
) {
  try {
    await waitFor(check, ms);
  } catch {
    const where = await s.url().catch(() => "?");
    const text = await s
      .execute<string>("return document.body.innerText.slice(0, 300)")
      .catch(() => "?");
    throw new Error(`timed out waiting for ${what} at ${where}: ${text}`);
  }
}

describe("desktop sign-in", () => {
  it("signs up, follows the mailed link in the window and lands signed in", async () => {
    const email = `desktop-${process.pid}-${Date.now()}@example.com`;
    const session = await driver.newSession(programPath);
    try {
      await session.navigate("orvanta://localhost/signup");
      await until(session, "the signup screen", () => headingShown(session, "Créer un compte"));
      await fill(session, "#email", email);
      await fill(session, "#password", "correct horse 1");
      await session.execute(`document.querySelector("button[type=submit]").click()`);
      await until(session, "/verify-email", async () => (await path(session)) === "/verify-email");

      let link: string | undefined;
      await until(
        session,
        "the mail",
        () => !!(link = findConfirmationLink(join(dataDir, "mail"), email)),
      );
      await session.navigate(link!);
      await until(session, "the way back to the window", async () =>
        (await session.url()).startsWith("orvanta://localhost/"),
      );
      // WebKit does not follow an HTTP redirect to a non-HTTP scheme: it shows an error page at the
      // address the service sent back (the callback with its code). Opening that address in the
      // window is what handing an application link to the program does.
      const refused = await session.execute<boolean>(
        `return document.body.innerText.includes("scheme that is not HTTP")`,
      );
      if (refused) await session.navigate(await session.url());
      await until(session, "/dashboard", async () => (await path(session)) === "/dashboard");
      await until(session, "the dashboard", () => headingShown(session, "Dashboard"));
      const signedIn = await session.execute<string | null>(
        `return JSON.parse(localStorage.getItem("sb-auth-token") || "null")?.user?.email ?? null`,
      );
      expect(signedIn).toBe(email);

      mkdirSync(resultsDir, { recursive: true });
      const file = join(resultsDir, "desktop-signin.png");
      writeFileSync(file, await session.screenshot());
      const deviation = Number(
        execFileSync("convert", [
          file,
          "-colorspace",
          "Gray",
          "-format",
          "%[fx:standard_deviation]",
          "info:",
        ]),
      );
      expect(deviation).toBeGreaterThan(0.01);
    } finally {
      await session.close();
      await waitFor(() => lockIsFree(home));
    }
  });
});
