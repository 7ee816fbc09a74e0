# Shared settings of the scripts; sourced, not run.

# Data folder of the service started by `make run` (its PostgreSQL cluster, secrets, mail, files).
ORVANTA_DATA_DIR=${ORVANTA_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orvanta-server}
ORVANTA_LISTEN=${ORVANTA_LISTEN:-127.0.0.1:54321}
export ORVANTA_DATA_DIR ORVANTA_LISTEN

# json_field NAME: prints one top-level string field of the JSON object on standard input.
json_field() { node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>process.stdout.write(String(JSON.parse(s)[process.argv[1]])))' "$1"; }
