// Where the built program is, and throw-away user folders so that no test touches the real
// user's data or meets another run's single-instance lock.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(fileURLToPath(new URL("../../../..", import.meta.url)));

/** The executable under test; ORVANTA_BINARY_DIR points at another build's bin/ folder. */
export const binDir = process.env.ORVANTA_BINARY_DIR ?? join(root, "build", "bin");
export const programPath = join(binDir, "orvanta");
export const closeWindowTool = join(binDir, "orvanta_test_close_window");

export interface UserHome {
  home: string;
  env: NodeJS.ProcessEnv;
  lockFile: string;
  logFile: string;
  remove(): void;
}

export function makeUserHome(): UserHome {
  const home = mkdtempSync(join(tmpdir(), "orvanta-desktop-"));
  const data = join(home, "data");
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: data,
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
    // A web process may outlive the program by seconds; without a shader cache it writes nothing
    // into the folder while the test removes it.
    MESA_SHADER_CACHE_DISABLE: "true",
  };
  delete env.XDG_RUNTIME_DIR;
  return {
    home,
    env,
    lockFile: join(data, "com.orvanta.desktop", "instance.lock"),
    logFile: join(data, "com.orvanta.desktop", "logs", "orvanta.log"),
    // The web process may still be writing its caches as the session ends.
    remove: () => rmSync(home, { recursive: true, force: true, maxRetries: 10 }),
  };
}

/** True once no program holds the single-instance lock of `home` (util-linux flock). */
export function lockIsFree(home: UserHome): boolean {
  try {
    execFileSync("flock", ["-n", home.lockFile, "true"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

export async function waitFor(check: () => boolean | Promise<boolean>, ms = 20_000): Promise<void> {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error("timed out waiting");
    await new Promise((r) => setTimeout(r, 100));
  }
}

/**
 * Registers a stand-in default browser and mail program for `home`'s sessions: a desktop entry
 * for http, https and mailto addresses whose program appends each address it is given to the
 * returned file.
 */
export function registerBrowser(home: UserHome): string {
  const opened = join(home.home, "opened.txt");
  const program = join(home.home, "browser.sh");
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  const schemes = ["http", "https", "mailto"].map((s) => `x-scheme-handler/${s}`);
  const applications = join(home.home, "data", "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, "orvanta-test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${program} %u\n` +
      `MimeType=${schemes.join(";")};\nNoDisplay=true\n`,
  );
  mkdirSync(join(home.home, "config"), { recursive: true });
  writeFileSync(
    join(home.home, "config", "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `${s}=orvanta-test-browser.desktop`).join("\n")}\n`,
  );
  return opened;
}
