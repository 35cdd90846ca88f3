#!/usr/bin/env bash
# Runs a command with the TDS stand-in (a small SQL Server look-alike on
# SQLite files) listening on a free local port, and stops it afterwards.
#
#   scripts/with-tds-stand-in.sh [--server server.py] [--dir DIR] [--log FILE] [--] command [args...]
#
# The command sees TARVEL_TDS_PORT, TARVEL_TDS_DIR (the folder that holds the
# databases, NAME.sqlite for database NAME) and TARVEL_TDS_LOG (one JSON line
# per request). Without --dir a temporary folder is used and removed at the
# end; without --log the log goes into that folder. When the stand-in or
# python3 is not there, the command does not run: the script names what is
# missing and exits with 77, which ctest reports as skipped; under CI (CI set,
# where everything is installed) it exits with 1, a failure.
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
server="${TARVEL_TDS_SERVER:-$here/../../shared/tds-stand-in/server.py}"
dir=""
log=""
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --log) log="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--server server.py] [--dir DIR] [--log FILE] [--] command [args...]" >&2
  exit 2
fi

python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1; then python="$candidate"; break; fi
done
if [ ! -f "$server" ] || [ -z "$python" ]; then
  [ -f "$server" ] || echo "with-tds-stand-in: the stand-in $server is missing" >&2
  [ -n "$python" ] || echo "with-tds-stand-in: python3 is missing (package python3)" >&2
  if [ -n "${CI:-}" ]; then
    echo "with-tds-stand-in: FAIL: missing under CI, where everything is installed; $1 did not run" >&2
    exit 1
  fi
  echo "with-tds-stand-in: SKIP: $1 did not run" >&2
  exit 77
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarvel-tds.XXXXXX")"
[ -n "$dir" ] || dir="$scratch/databases"
[ -n "$log" ] || log="$scratch/requests.jsonl"
mkdir -p "$dir" "$(dirname "$log")"
dir="$(cd "$dir" && pwd)"
out="$scratch/server.out"

pid=""
stop() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 130' INT TERM

"$python" -u "$server" --port 0 --dir "$dir" --log "$log" >"$out" 2>&1 &
pid=$!

port=""
for _ in $(seq 100); do   # up to 10 s for the "listening on" line
  port="$(sed -n '1s/.*listening on [^ ]*:\([0-9][0-9]*\).*/\1/p' "$out" 2>/dev/null)"
  [ -n "$port" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "with-tds-stand-in: the stand-in did not start:" >&2
  cat "$out" >&2
  exit 1
fi

export TARVEL_TDS_PORT="$port" TARVEL_TDS_DIR="$dir" TARVEL_TDS_LOG="$log"
"$@"
status=$?
if [ $status -ne 0 ] && [ -s "$out" ]; then
  echo "--- stand-in output ---" >&2
  tail -n 20 "$out" >&2
fi
exit $status
