// Steps through the front end's own screens, served by the running project's service.
import type { Page } from "playwright-core";
import { url } from "./project";

/** Fills and submits the login screen at `address` (a /login address). */
export async function signInThroughUi(
  page: Page,
  email: string,
  password: string,
  address = "/login",
) {
  await page.goto(url + address);
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Mot de passe").fill(password);
  await page.getByRole("button", { name: "Se connecter" }).click();
}

/** Creates an account through the sign-up screen; resolves once the verify-email screen shows. */
export async function signUpThroughUi(page: Page, email: string, password: string) {
  await page.goto(`${url}/signup`);
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Mot de passe").fill(password);
  await page.getByRole("button", { name: "Créer un compte" }).click();
  await page.getByRole("heading", { name: "Vérifiez votre email" }).waitFor();
}
