// Sign-in flows in Chromium against the real service: sign-up with the mailed confirmation link
// (PKCE code exchanged on /auth/callback), the new account's first display, sign-out, the link
// opened in another browser (confirmed, sign in there), a wrong password journalled as a failed
// attempt, and the `redirect` parameter kept inside the app.
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage, settledPath } from "../../../tests/support/browser";
import {
  confirmationLink,
  confirmedUser,
  PASSWORD,
  serviceClient,
  uniqueEmail,
  url as webUrl,
} from "../../../tests/support/project";
import { signInThroughUi, signUpThroughUi } from "../../../tests/support/screens";

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

describe("sign-up", () => {
  it("confirms the address from the mail, lands signed in with 10 credits, then signs out", async () => {
    const { page, close } = await openPage(browser);
    try {
      const email = uniqueEmail("signup");
      await signUpThroughUi(page, email, PASSWORD);
      expect(new URL(page.url()).searchParams.get("email")).toBe(email);

      const link = await confirmationLink(email);
      expect(new URL(link).pathname).toBe("/auth/v1/verify");
      await page.goto(link);
      expect(await settledPath(page, "/dashboard")).toBe("/dashboard");
      await page.getByRole("heading", { level: 1, name: "Dashboard" }).waitFor();

      // The account menu names the signed-in address.
      await page.getByRole("button", { name: "Mon compte" }).click();
      await expect.poll(() => page.getByTestId("account-email").innerText()).toBe(email);
      await page.keyboard.press("Escape");

      // First display of the account: its profile row with 10 credits.
      await page.getByRole("button", { name: "Outils" }).click();
      await expect.poll(() => page.getByTestId("ai-credits").innerText()).toBe("10 IA");
      await expect
        .poll(() => page.getByTestId("ai-credits").getAttribute("title"))
        .toContain("10 crédits IA disponibles.");
      await page.keyboard.press("Escape");

      const journal = await serviceClient()
        .from("login_history")
        .select("status, user_id, email, browser, device_type")
        .eq("email", email);
      expect(journal.error).toBeNull();
      expect(journal.data).toEqual([
        expect.objectContaining({
          status: "success",
          user_id: expect.stringMatching(/^[0-9a-f-]{36}$/),
          browser: expect.stringContaining("Chrome"),
          device_type: "desktop",
        }),
      ]);

      await page.getByRole("button", { name: "Mon compte" }).click();
      await page.getByRole("menuitem", { name: "Se déconnecter" }).click();
      expect(await settledPath(page, "/login")).toMatch(/^\/login\/?$/);
      await page.getByRole("heading", { name: "Connexion" }).waitFor();
      const stored = await page.evaluate(() => localStorage.getItem("sb-auth-token"));
      expect(stored).toBeNull();
    } finally {
      await close();
    }
  });

  it("confirms the address from a link opened in another browser and offers the sign-in", async () => {
    const signingUp = await openPage(browser);
    const elsewhere = await openPage(browser);
    try {
      const email = uniqueEmail("elsewhere");
      await signUpThroughUi(signingUp.page, email, PASSWORD);
      const { page, problems } = elsewhere;
      await page.goto(await confirmationLink(email));
      await page.getByRole("heading", { name: "Adresse email confirmée" }).waitFor();
      await page
        .getByText("Votre adresse email est confirmée. Connectez-vous pour accéder à votre espace.")
        .waitFor();
      expect(problems).toEqual([]);

      await page.getByRole("link", { name: "Se connecter" }).click();
      expect(await settledPath(page, "/login")).toBe("/login");
      await signInThroughUi(page, email, PASSWORD);
      expect(await settledPath(page, "/dashboard")).toBe("/dashboard");
    } finally {
      await signingUp.close();
      await elsewhere.close();
    }
  });
});

describe("sign-in", () => {
  it("shows the service's message for a wrong password and journals one failed attempt", async () => {
    const { email } = await confirmedUser("wrong");
    const { page, close } = await openPage(browser);
    try {
      await signInThroughUi(page, email, "not the password");
      const message = await page.getByRole("alert").innerText();
      expect(message.length).toBeGreaterThan(0);
      expect(new URL(page.url()).pathname).toBe("/login");

      await expect
        .poll(async () => {
          const { data } = await serviceClient()
            .from("login_history")
            .select("status, user_id, failure_reason")
            .eq("email", email);
          return data;
        })
        .toEqual([{ status: "failed", user_id: null, failure_reason: message }]);
    } finally {
      await close();
    }
  });

  it.each([
    ["/tasks", "/tasks"],
    ["//evil.example", "/dashboard"],
    ["https://evil.example", "/dashboard"],
  ])("with redirect=%s lands on %s", async (redirect, expected) => {
    const { email } = await confirmedUser("redirect");
    const { page, close } = await openPage(browser);
    try {
      await signInThroughUi(
        page,
        email,
        PASSWORD,
        `/login?redirect=${encodeURIComponent(redirect)}`,
      );
      expect(await settledPath(page, expected)).toBe(expected);
      expect(new URL(page.url()).origin).toBe(webUrl);
    } finally {
      await close();
    }
  });
});
