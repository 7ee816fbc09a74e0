// The real service on a data folder and port that outlive it: `stop` ends the process and keeps
// both, `start` brings it back on the same address with the same data, as after an outage.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, openSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const binary =
  process.env.ORVANTA_SERVER_BIN ??
  fileURLToPath(new URL("../../../build/bin/orvanta-server", import.meta.url));

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const address = probe.address();
      probe.close(() => resolve(typeof address === "object" && address ? address.port : 0));
    });
  });
}

export interface RestartableService {
  url: string;
  anonKey: string;
  serviceRoleKey: string;
  start(): Promise<void>;
  stop(): Promise<void>;
  /** Stops the service and removes its data folder. */
  remove(): Promise<void>;
}

export async function restartableService(webRoot: string): Promise<RestartableService> {
  const dataDir = mkdtempSync(join(tmpdir(), "orvanta-outage-"));
  const listen = `127.0.0.1:${await freePort()}`;
  const keys = JSON.parse(
    execFileSync(binary, ["keys", "--data-dir", dataDir, "--listen", listen], { encoding: "utf8" }),
  ) as { url: string; anon_key: string; service_role_key: string };
  let child: ChildProcess | undefined;

  async function start() {
    const log = openSync(join(dataDir, "service.log"), "a");
    const args = ["--data-dir", dataDir, "--listen", listen, "--web-root", webRoot];
    child = spawn(binary, args, { stdio: ["ignore", log, log] });
    const deadline = Date.now() + 90_000;
    for (;;) {
      if (child.exitCode !== null) throw new Error(`orvanta-server exited (${dataDir})`);
      const healthy = await fetch(`${keys.url}/health`).then(
        (r) => r.ok,
        () => false,
      );
      if (healthy) return;
      if (Date.now() > deadline) throw new Error("orvanta-server did not become healthy");
      await new Promise((r) => setTimeout(r, 150));
    }
  }

  async function stop() {
    const running = child;
    child = undefined;
    if (!running || running.exitCode !== null) return;
    const exited = new Promise((resolve) => running.once("exit", resolve));
    running.kill("SIGTERM");
    await exited;
  }

  await start();
  return {
    url: keys.url,
    anonKey: keys.anon_key,
    serviceRoleKey: keys.service_role_key,
    start,
    stop,
    async remove() {
      await stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
