#!/usr/bin/env bash
# Applies the auth and application migrations to a throwaway PostgreSQL 15 cluster (Unix
# socket only, removed on exit) the way the service does — each file in its own transaction,
# auth set first, file-name order — then runs schema_checks.sql against it.
# Usage: server/tests/sql/run_schema_checks.sh   (exit status 0 when every check passes)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sql_root=$(cd "$here/../../sql" && pwd)
bin=/usr/lib/postgresql/15/bin
work=$(mktemp -d /tmp/orvanta-schema-checks.XXXXXX)
chmod 755 "$work"

# initdb refuses to run as root: run the cluster as the postgres system user then.
as_owner() { if [[ $(id -u) -eq 0 ]]; then su postgres -s /bin/bash -c "$*"; else bash -c "$*"; fi; }
[[ $(id -u) -eq 0 ]] && chown postgres "$work"

cleanup() {
  as_owner "$bin/pg_ctl -D '$work/data' -m immediate stop" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

as_owner "$bin/initdb -D '$work/data' -A trust -U postgres --no-sync" >/dev/null
as_owner "$bin/pg_ctl -D '$work/data' -w -l '$work/log' -o \"-k '$work' -c listen_addresses='' -c fsync=off\" start" >/dev/null

psql_run() { psql -h "$work" -U postgres -d postgres -X -q -v ON_ERROR_STOP=1 "$@"; }
for f in "$sql_root"/auth/*.sql "$sql_root"/app/*.sql; do
  psql_run -1 -f "$f" >/dev/null 2>"$work/err" || { echo "migration failed: $f"; cat "$work/err"; exit 1; }
done
psql_run -f "$here/schema_checks.sql" | tail -n 1
