// The mails the service writes to its data folder's mail/ when no SMTP server is configured: the
// confirmation link of the latest mail to an address.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

/** The link of the latest mail to `email` in `mailDir`, or undefined when none was written yet. */
export function findConfirmationLink(mailDir: string, email: string): string | undefined {
  if (!existsSync(mailDir)) return undefined; // the service makes the folder with its first mail
  const files = readdirSync(mailDir)
    .filter((name) => name.endsWith(".eml"))
    .sort()
    .reverse();
  for (const name of files) {
    const text = readFileSync(join(mailDir, name), "utf8");
    if (!text.includes(`To: ${email}`)) continue;
    const line = text.split(/\r?\n/).find((candidate) => candidate.startsWith("http"));
    if (line) return line.trim();
  }
  return undefined;
}

/** The link of the latest mail to `email`, waiting for the mail to be written. */
export async function confirmationLink(
  mailDir: string,
  email: string,
  timeoutMs = 15_000,
): Promise<string> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const link = findConfirmationLink(mailDir, email);
    if (link) return link;
    if (Date.now() > end) throw new Error(`no confirmation mail for ${email} in ${mailDir}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}
