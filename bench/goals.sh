#!/usr/bin/env bash
# Every transfer goal in one command: starts the TDS stand-in (for the round
# trips over SQL Server's protocol) and runs bench_transfer --goals.
#
#   bench/goals.sh [--build DIR] [bench_transfer options...]
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TARVEL_BUILD_DIR:-$here/../build}"
if [ "${1:-}" = "--build" ]; then build="$2"; shift 2; fi
exec "$here/../scripts/with-tds-stand-in.sh" -- "$build/bin/bench_transfer" --goals "$@"
