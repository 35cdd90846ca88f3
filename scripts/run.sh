#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo databases with a settings
# file beside the executables, and runs the transfer on them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export TARVEL_BUILD_DIR=${TARVEL_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
bin=$TARVEL_BUILD_DIR/bin
data=$TARVEL_BUILD_DIR/demo-data
"$bin/tarvel-demo" --dir "$data" --settings "$bin/tarvel.INI" --force
if [ -x "$bin/tarvel-transfer" ]; then
  "$bin/tarvel-transfer" --settings "$bin/tarvel.INI"
fi
echo
echo "The window on the same data: $bin/tarvel   (without a display: xvfb-run -a $bin/tarvel)"
