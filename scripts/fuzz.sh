#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# SECONDS (default 60), at most two at a time. Each target keeps its corpus in
# build-fuzz/corpus/<name>/ (seeded from fuzz/regressions/<name>/) so that a
# later run goes on from where the last one stopped. A crash, a time-out or a
# memory blow-up is copied into fuzz/regressions/<name>/, where the ctest
# entry fuzz.<name> replays it from then on.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      targets: dialect settings design expression
#
# Prints one line per target: executions, coverage (libFuzzer's cov:, the
# covered edges), features (ft:), corpus size and crashes. Exit status 1 when
# a target found something.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dialect settings design expression)
build=${TARVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${TARVEL_FUZZ_JOBS:-2}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEL_FUZZ=ON -DTARVEL_SANITIZE=ON >/dev/null || exit 2
cmake --build "$build" -j2 --target $(printf 'fuzz_%s ' "${targets[@]}") || exit 2

# The settings target writes its file on every input: keep that in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export QT_QPA_PLATFORM=offscreen
# Leaks count as findings, except the caches system libraries keep for good.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run_one() {
  local name=$1
  local corpus=$build/corpus/$name
  local artifacts=$build/artifacts/$name/
  local log=$build/logs/$name.log
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  # -timeout: an input slower than 10 s counts as a hang; -rss_limit_mb: a
  # runaway allocation counts as a finding too.
  "$build/bin/fuzz_$name" "$corpus" "$root/fuzz/regressions/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$artifacts" >"$log" 2>&1
  echo $? >"$build/logs/$name.status"
}

running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

found=0
printf '%-11s %12s %8s %8s %8s %8s %s\n' target executions exec/s cov ft corpus crashes
for name in "${targets[@]}"; do
  log=$build/logs/$name.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  # The last status line: "#N  DONE   cov: C ft: F corp: K/..." (or the last pulse).
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  crashes=0
  for f in "$build/artifacts/$name"/*; do
    [ -f "$f" ] || continue
    crashes=$((crashes + 1))
    cp "$f" "$root/fuzz/regressions/$name/$(basename "$f")"
  done
  [ "$crashes" -gt 0 ] && found=1
  printf '%-11s %12s %8s %8s %8s %8s %s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$crashes"
  if [ "$crashes" -gt 0 ]; then
    echo "  $name: inputs kept in fuzz/regressions/$name/; the report is in $log" >&2
  fi
done
exit $found
