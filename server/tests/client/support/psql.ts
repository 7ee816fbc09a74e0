// SQL on a test service's own PostgreSQL as its superuser, for fixtures a test sets up itself.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Service } from "../../../../tests/support/service";

const PSQL = "/usr/lib/postgresql/15/bin/psql";

/** Runs `text` (one or more statements, stopping at the first error) and returns its output. */
export function psql(service: Service, text: string): string {
  const socket = join(service.dataDir, "pg-run");
  return execFileSync(
    PSQL,
    ["-X", "-qAt", "-v", "ON_ERROR_STOP=1", "-h", socket, "-U", "postgres", "postgres"],
    { encoding: "utf8", input: text },
  ).trim();
}
