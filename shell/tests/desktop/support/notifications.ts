// A private session bus with a stand-in desktop notification service on it, so a test can read
// what the program sent to org.freedesktop.Notifications.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export interface Notice {
  app_name: string;
  summary: string;
  body: string;
}

export interface NotificationBus {
  /** DBUS_SESSION_BUS_ADDRESS of the private bus. */
  address: string;
  /** The Notify calls received so far. */
  received(): Notice[];
  stop(): Promise<void>;
}

const daemonScript = fileURLToPath(new URL("notification_daemon.py", import.meta.url));

/** Resolves with the first line `child` prints on standard output. */
function firstLine(child: ChildProcess, what: string): Promise<string> {
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      const end = text.indexOf("\n");
      if (end >= 0) resolve(text.slice(0, end).trim());
    });
    child.once("exit", (code) => reject(new Error(`${what} exited (${code}) before starting`)));
  });
}

function ended(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once("exit", () => resolve());
    child.kill("SIGTERM");
  });
}

export async function startNotificationBus(folder: string): Promise<NotificationBus> {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const address = await firstLine(bus, "dbus-daemon");
  const recordFile = join(folder, "notifications.jsonl");
  // Debian's Python, which has the D-Bus and GLib bindings.
  const daemon = spawn("/usr/bin/python3", [daemonScript, recordFile], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ["ignore", "pipe", "inherit"],
  });
  try {
    if ((await firstLine(daemon, "notification daemon")) !== "ready") throw new Error("not ready");
  } catch (error) {
    await Promise.all([ended(daemon), ended(bus)]);
    throw error;
  }
  return {
    address,
    received: () =>
      existsSync(recordFile)
        ? readFileSync(recordFile, "utf8")
            .split("\n")
            .filter(Boolean)
            .map((line) => JSON.parse(line) as Notice)
        : [],
    stop: async () => {
      await ended(daemon);
      await ended(bus);
    },
  };
}
