// The program run directly, as a user starts it: closing the window ends it with status 0, a
// second start hands over to the running one, and a start-up failure exits with status 101.
import { spawn, type ChildProcess } from "node:child_process";
import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it } from "vitest";
import {
  closeWindowTool,
  makeUserHome,
  programPath,
  waitFor,
  type UserHome,
} from "./support/program";

interface Running {
  child: ChildProcess;
  output: () => string;
  exited: Promise<number | null>;
}

function start(home: UserHome, env: NodeJS.ProcessEnv = home.env): Running {
  const child = spawn(programPath, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout!.on("data", (d) => (output += d));
  child.stderr!.on("data", (d) => (output += d));
  const exited = new Promise<number | null>((resolve) => child.on("exit", (code) => resolve(code)));
  return { child, output: () => output, exited };
}

let homes: UserHome[] = [];
let running: Running[] = [];

afterEach(() => {
  for (const r of running) r.child.kill("SIGKILL");
  for (const h of homes) h.remove();
  running = [];
  homes = [];
});

function freshHome(): UserHome {
  const home = makeUserHome();
  homes.push(home);
  return home;
}

describe("desktop program run directly", () => {
  it("exits with status 0 when its window is closed, and logs to the per-user file", async () => {
    const home = freshHome();
    const first = start(home);
    running.push(first);
    await waitFor(() => first.output().includes("started"));

    // A second start finds the running instance, asks it to come forward and steps aside.
    const second = start(home);
    running.push(second);
    expect(await second.exited).toBe(0);
    expect(second.output()).toContain("already running");
    expect(first.child.exitCode).toBeNull();

    await waitFor(async () => {
      const closer = spawn(closeWindowTool, ["Orvanta", String(first.child.pid)], {
        stdio: "ignore",
      });
      return (await new Promise((r) => closer.on("exit", r))) === 0;
    });
    expect(await first.exited).toBe(0);
    expect(readFileSync(home.logFile, "utf8")).toMatch(
      /orvanta 0\.2\.0 started[\s\S]*main window closed/,
    );
  });

  it("exits with status 101 and says why when the window cannot be made", async () => {
    const home = freshHome();
    const env = { ...home.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = start(home, env);
    running.push(run);
    expect(await run.exited).toBe(101);
    expect(run.output()).toContain("error while running application");
  });
});
