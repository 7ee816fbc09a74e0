// The native save dialog in the real window under Xvfb: an export the page hands to
// `dialog.save_file` lands, byte for byte, in the file the user accepts (the page's name, stripped
// of any folder, in the user's Downloads folder), and a dialog the user closes answers
// "cancelled" and writes nothing. Keys reach the dialog through xdotool, as a user's would.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { closeWindowTool, makeUserHome, waitFor, type UserHome } from "./support/program";
import { withProgram } from "./support/session";
import { Driver, type Session } from "./support/webdriver";

const DIALOG_TITLE = "Enregistrer le fichier";
let home: UserHome;
let downloads: string;
let driver: Driver;

beforeAll(async () => {
  home = makeUserHome();
  downloads = join(home.home, "Téléchargements");
  mkdirSync(downloads, { recursive: true });
  mkdirSync(join(home.home, "config"), { recursive: true });
  writeFileSync(
    join(home.home, "config", "user-dirs.dirs"),
    `XDG_DOWNLOAD_DIR="$HOME/Téléchargements"\n`,
  );
  driver = await Driver.start(home.env);
});

afterAll(() => {
  driver?.stop();
  home?.remove();
});

/** The id of the save dialog's window once it is shown, or undefined. */
function dialogWindow(): string | undefined {
  try {
    const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", DIALOG_TITLE], {
      encoding: "utf8",
    });
    return ids.trim().split("\n")[0] || undefined;
  } catch {
    return undefined;
  }
}

/** Starts a save from the page; its answer is read later with `answer`. */
const startSave = (s: Session, args: object) =>
  s.execute(
    `window.saveAnswer = window.__ORVANTA__.invoke("dialog.save_file", arguments[0])
       .then(String, (error) => "refused: " + error.message);`,
    [args],
  );
const answer = (s: Session) => s.executeAsync<string>("return await window.saveAnswer;");

describe("native save dialog", () => {
  it(
    "writes the accepted file and answers cancelled when closed",
    { timeout: 120_000 },
    async () => {
      await withProgram(driver, home, async (s) => {
        const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x00, 0xff]);
        await startSave(s, {
          name: "../board export.png",
          data: bytes.toString("base64"),
          encoding: "base64",
        });
        let dialog: string | undefined;
        await waitFor(() => (dialog = dialogWindow()) !== undefined, 30_000);
        // The name field holds the suggested name and has the focus: Enter accepts it.
        execFileSync("xdotool", [
          "windowfocus",
          "--sync",
          dialog!,
          "key",
          "--clearmodifiers",
          "Return",
        ]);
        expect(await answer(s)).toBe("saved");
        expect(readFileSync(join(downloads, "board export.png"))).toEqual(bytes);

        await startSave(s, { name: "tasks.csv", data: "title\nAlpha\n" });
        await waitFor(() => dialogWindow() !== undefined, 30_000);
        execFileSync(closeWindowTool, [DIALOG_TITLE]);
        expect(await answer(s)).toBe("cancelled");
        expect(existsSync(join(downloads, "tasks.csv"))).toBe(false);
        expect(readdirSync(downloads)).toEqual(["board export.png"]);
      });
    },
  );
});
