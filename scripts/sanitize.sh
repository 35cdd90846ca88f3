#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (or $TARVEL_ASAN_BUILD_DIR) and runs every test there,
# the replays of the kept fuzz inputs included. Extra arguments go to ctest.
#
# Leaks are reported, except the caches that system libraries keep for the
# life of the process (scripts/lsan.supp); any UB report stops the test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVEL_ASAN_BUILD_DIR:-$root/build-asan}

# -O1 and line tables only: much quicker to build than a full debug build,
# and the reports still name file and line.
cmake -S "$root" -B "$build" -G Ninja -DTARVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --test-dir "$build" --output-on-failure -j2 --timeout 900 "$@"
