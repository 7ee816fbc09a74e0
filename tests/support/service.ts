// Starts the real orvanta-server (build/bin unless ORVANTA_SERVER_BIN) on a free loopback port with
// a fresh temporary data folder (its own managed PostgreSQL), waits for /health, and stops it again.
// Used by the global setups of the service and browser suites, by single tests that need a service
// of their own, and by the benchmarks.
import { spawn, execFileSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync, openSync, readFileSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

// ORVANTA_SERVER_BIN points the tests at another build of the service (an out-of-tree build folder).
const binary =
  process.env.ORVANTA_SERVER_BIN ??
  fileURLToPath(new URL("../../build/bin/orvanta-server", import.meta.url));

export interface Service {
  url: string;
  anonKey: string;
  serviceRoleKey: string;
  dataDir: string;
  mailDir: string;
  /** Ends the process but keeps its address and data folder, as in an outage. */
  halt(): Promise<void>;
  /** Starts the service again (after `halt`) on the same address with the same data. */
  restart(): Promise<void>;
  /** Ends the process and removes its data folder. */
  stop(): Promise<void>;
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const address = probe.address();
      const port = typeof address === "object" && address ? address.port : 0;
      probe.close(() => resolve(port));
    });
  });
}

// AI provider and speech-model settings are never inherited: a developer's own key or model must
// not turn the tests' local-engine expectations into calls to a paid provider or another model.
// A test passes the ones it wants.
const PROVIDER_ENV =
  /^(OPENAI|ANTHROPIC|GOOGLE)_API_KEY$|^ORVANTA_(OPENAI|ANTHROPIC|GEMINI|EMBEDDING|TRANSCRIPTION|SPEECH)_/;

function serviceEnv(extra: Record<string, string>): NodeJS.ProcessEnv {
  const env = Object.fromEntries(
    Object.entries(process.env).filter(([name]) => !PROVIDER_ENV.test(name)),
  );
  return { ...env, ...extra };
}

/** Starts the binary and waits for /health; its log is appended to the data folder's service.log. */
async function launch(
  args: string[],
  url: string,
  dataDir: string,
  env: NodeJS.ProcessEnv,
): Promise<ChildProcess> {
  const logPath = join(dataDir, "service.log");
  const log = openSync(logPath, "a");
  const child = spawn(binary, args, { stdio: ["ignore", log, log], env });
  const deadline = Date.now() + 90_000;
  for (;;) {
    if (child.exitCode !== null) {
      throw new Error(
        `orvanta-server exited early:\n${readFileSync(logPath, "utf8").slice(-4000)}`,
      );
    }
    try {
      const res = await fetch(`${url}/health`);
      if (res.ok) return child;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) {
      child.kill("SIGTERM");
      throw new Error(
        `orvanta-server did not become healthy:\n${readFileSync(logPath, "utf8").slice(-4000)}`,
      );
    }
    await new Promise((r) => setTimeout(r, 150));
  }
}

export interface ServiceOptions {
  /** A folder the service serves as the front end (--web-root). */
  webRoot?: string;
  env?: Record<string, string>;
  /** Further command-line flags, e.g. ["--redirect-allow", "orvanta://localhost"]. */
  args?: string[];
}

export async function startService(opts: ServiceOptions = {}): Promise<Service> {
  if (!existsSync(binary))
    throw new Error(`${binary} is missing: build the target orvanta-server first`);
  const dataDir = mkdtempSync(join(tmpdir(), "orvanta-test-"));
  const port = await freePort();
  const listen = `127.0.0.1:${port}`;
  const keys = JSON.parse(
    execFileSync(binary, ["keys", "--data-dir", dataDir, "--listen", listen], { encoding: "utf8" }),
  ) as { url: string; anon_key: string; service_role_key: string };

  const args = ["--data-dir", dataDir, "--listen", listen];
  if (opts.webRoot) args.push("--web-root", opts.webRoot);
  args.push(...(opts.args ?? []));
  let running = await launch(args, keys.url, dataDir, serviceEnv(opts.env ?? {}));
  const halt = async () => {
    const child = running;
    if (child.exitCode !== null) return;
    const exited = new Promise((resolve) => child.once("exit", resolve));
    child.kill("SIGTERM");
    const timer = setTimeout(() => child.kill("SIGKILL"), 30_000);
    await exited;
    clearTimeout(timer);
  };

  return {
    url: keys.url,
    anonKey: keys.anon_key,
    serviceRoleKey: keys.service_role_key,
    dataDir,
    mailDir: join(dataDir, "mail"),
    halt,
    async restart() {
      await halt();
      running = await launch(args, keys.url, dataDir, serviceEnv(opts.env ?? {}));
    },
    async stop() {
      await halt();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
