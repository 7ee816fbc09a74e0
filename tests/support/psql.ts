// The superuser's psql on a test service's own managed PostgreSQL: a held session for a test that
// keeps a lock open, and one-off scripts for fixtures and for reading its state.
import { spawn, execFileSync, type ChildProcessWithoutNullStreams } from "node:child_process";
import { join } from "node:path";
import type { Service } from "./service";

/** A service whose database is reached through its data folder. */
type Database = Pick<Service, "dataDir">;

const PSQL = "/usr/lib/postgresql/15/bin/psql";

const socketDir = (service: Database) => join(service.dataDir, "pg-run");

/** The service's database as a libpq connection string (for a second instance on it). */
export const conninfo = (service: Database) =>
  `host=${socketDir(service)} user=postgres dbname=postgres`;

/** A psql session fed through its standard input. */
export function psql(service: Database): ChildProcessWithoutNullStreams {
  return spawn(PSQL, [
    "-X",
    "-q",
    "-v",
    "ON_ERROR_STOP=1",
    "-h",
    socketDir(service),
    "-U",
    "postgres",
    "postgres",
  ]);
}

/** Runs `text` (one or more statements, stopping at the first error) and returns its trimmed output. */
export function sql(service: Database, text: string): string {
  return execFileSync(
    PSQL,
    ["-X", "-qAt", "-v", "ON_ERROR_STOP=1", "-h", socketDir(service), "-U", "postgres", "postgres"],
    { encoding: "utf8", input: text },
  ).trim();
}
