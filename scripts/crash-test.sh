#!/usr/bin/env bash
# Kills tarvel-transfer (SIGKILL) at random moments of a transfer on the
# embedded engine, ROUNDS times in a row, running it again after each kill,
# and checks the databases after every kill and at the end (check-transfer.py),
# and each round's run report against the target (check-report.py).
#
#   scripts/crash-test.sh [ROUNDS] [INVOICES]      default 50 rounds, 3000 invoices of 5 lines
#
# Programs come from $TARVEL_BIN_DIR (default $TARVEL_BUILD_DIR/bin, build/bin). Set
# TARVEL_CRASH_SEED for a repeatable run. The work folder is removed at the
# end unless TARVEL_CRASH_KEEP=1. Exit status 0 when every check held; 77
# (skipped) without python3, 1 then under CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-50}
invoices=${2:-3000}
bin=${TARVEL_BIN_DIR:-${TARVEL_BUILD_DIR:-$root/build}/bin}
seed=${TARVEL_CRASH_SEED:-$$}
RANDOM=$seed
for p in tarvel-transfer tarvel-demo; do
  [ -x "$bin/$p" ] || { echo "crash-test: $bin/$p not built" >&2; exit 2; }
done
# Without python3 (the checker) the test is skipped (77), and fails under CI.
if ! command -v python3 >/dev/null; then
  echo "crash-test: python3 needed (package python3)" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-crash.XXXXXX")
cleanup() {
  if [ "${TARVEL_CRASH_KEEP:-0}" = 1 ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

data=$work/data
ini=$work/tarvel.INI
"$bin/tarvel-demo" --dir "$data" --settings "$ini" --invoices "$invoices" --lines 5 --months 1 \
  --customers 200 --seed 7 --force >/dev/null
logo=$data/LOGO.sqlite
eta=$data/ETA_DEMO_2024.sqlite
cp "$logo" "$work/pristine-logo.sqlite"
cp "$eta" "$work/pristine-eta.sqlite"

transfer=("$bin/tarvel-transfer" --settings "$ini" --month " 3-MART" --series B --count "$invoices" --operator CRASH)
check() {
  python3 "$root/scripts/check-transfer.py" --logo "$logo" --eta "$eta" \
    --pristine-logo "$work/pristine-logo.sqlite" --pristine-eta "$work/pristine-eta.sqlite" "$@"
}

# The reference: one uninterrupted run on copies of the same files. Its time,
# less the start-up (connect and list load, measured on a series that lists
# nothing), sets the range of the kill moments.
mkdir -p "$work/ref"
cp "$work/pristine-logo.sqlite" "$work/ref/LOGO.sqlite"
cp "$work/pristine-eta.sqlite" "$work/ref/ETA_DEMO_2024.sqlite"
sed "s|sqlite:data|sqlite:ref|" "$ini" >"$work/ref.INI"
grep -q "sqlite:ref" "$work/ref.INI" || { echo "crash-test: unexpected settings file from tarvel-demo" >&2; exit 2; }
# The first run starts today; a run after midnight writes the next day as its date.
started=$(date +%F)
start=$(now)
"$bin/tarvel-transfer" --settings "$work/ref.INI" --month " 3-MART" --series NONE --operator CRASH >/dev/null 2>&1
startup=$(elapsed "$start")
start=$(now)
"$bin/tarvel-transfer" --settings "$work/ref.INI" --month " 3-MART" --series B --count "$invoices" \
  --operator CRASH >"$work/ref.out" 2>&1 || { echo "crash-test: the reference run failed:" >&2; cat "$work/ref.out" >&2; exit 1; }
full=$(elapsed "$start")
# Kill moments: anywhere in the start-up, or in a stretch of the transfer such
# that the rounds together would cover about twice the whole of it.
window_ms=$(awk -v t="$full" -v s="$startup" -v r="$rounds" 'BEGIN { w = 1000 * (s + 2 * (t - s) / r); if (w < 50) w = 50; printf "%d", w }')
echo "crash test: $invoices invoices of 5 lines, $rounds rounds, seed $seed"
echo "uninterrupted run: ${full} s ($(grep '^Toplam:' "$work/ref.out")), start-up ${startup} s; kill moments 0..${window_ms} ms after start"

failed=0
pending=0
last_pending=none
killed=0
finished=0
for round in $(seq 1 "$rounds"); do
  delay_ms=$(( (RANDOM * 32768 + RANDOM) % (window_ms + 1) ))
  headers=$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM FATFIS").fetchone()[0])' "$eta")
  rm -f "$work/round.csv"
  "${transfer[@]}" --report "$work/round.csv" >"$work/round.out" 2>&1 &
  pid=$!
  sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  if kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
    what="killed after ${delay_ms} ms"
    killed=$((killed + 1))
  else
    wait "$pid" && status=0 || status=$?
    what="ended by itself (status $status) before ${delay_ms} ms"
    finished=$((finished + 1))
    if [ "$status" -ne 0 ]; then
      echo "round $round: tarvel-transfer failed:" && cat "$work/round.out"
      failed=1
    fi
  fi
  if result=$(check); then :; else failed=1; fi
  # A kill before the report was opened leaves none.
  if [ -f "$work/round.csv" ]; then
    if report=$(python3 "$root/scripts/check-report.py" --eta "$eta" --report "$work/round.csv" \
      --headers-before "$headers"); then :; else failed=1; fi
    result="$result; $report"
  fi
  # An invoice written whose mark did not reach LOGO: the kill fell between the two commits.
  seen=$(sed -n 's/.*written but unmarked \([^:]*\):.*/\1/p' <<<"$result" | head -n 1)
  if [ -n "$seen" ] && [ "$seen" != none ] && [ "$seen" != "$last_pending" ]; then pending=$((pending + 1)); fi
  last_pending=$seen
  printf 'round %2d: %-32s %s\n' "$round" "$what" "$result"
done

# A last run without a kill finishes the list.
"${transfer[@]}" >"$work/round.out" 2>&1 || { echo "final run failed:"; cat "$work/round.out"; failed=1; }
echo "final run: $(grep -c 'zaten aktarılmış' "$work/round.out" || true) invoice(s) marked without writing again; $(grep '^Toplam:' "$work/round.out")"
if result=$(check --final --reference "$work/ref/ETA_DEMO_2024.sqlite" --started "$started"); then :; else failed=1; fi
echo "final check: $result"
echo "$killed kills, $finished runs ended by themselves, $pending kills between the target's commit and the LOGO mark: $([ $failed = 0 ] && echo PASSED || echo FAILED)"
exit $failed
