#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds (warnings are errors
# in CI) and runs every test (ctest). The SQL Server group runs against the TDS
# stand-in, which its own ctest entries start and stop.
# In CI (CI set) or with TARVEL_SANITIZE_TESTS=1 the whole suite then runs once
# more in a sanitizer build (scripts/sanitize.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
export TARVEL_BUILD_DIR=${TARVEL_BUILD_DIR:-$root/build}
if [ -n "${CI:-}" ]; then
  "$root/scripts/build.sh" -DTARVEL_WERROR=ON
else
  "$root/scripts/build.sh"
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$TARVEL_BUILD_DIR" --output-on-failure -j2 --timeout 600
if [ -n "${CI:-}" ] || [ "${TARVEL_SANITIZE_TESTS:-0}" = 1 ]; then
  "$root/scripts/sanitize.sh"
fi
