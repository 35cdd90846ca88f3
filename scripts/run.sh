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
# The invoice design is looked up in the program's current folder; labels are picked by the operator.
cp "$root/demo/designs/Fatura.frf" "$root/demo/designs/Etiket.frf" "$bin/"
"$bin/tarvel-transfer" --settings "$bin/tarvel.INI"
echo
echo "The window on the same data: cd $bin && ./tarvel   (without a display: cd $bin && xvfb-run -a ./tarvel)"
