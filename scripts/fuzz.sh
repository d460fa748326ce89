#!/usr/bin/env bash
# Longer fuzzing runs than CI's: builds the asan preset (clang, ASan+UBSan, libFuzzer) and runs every fuzz
# target, or those whose names contain one of the given words, for a run or time budget each; then prints the
# runs and crashes of every target. Exits non-zero when any target crashed.
#
#   bash scripts/fuzz.sh [-r RUNS] [-t SECONDS] [-j JOBS] [WORD ...]
#     -r RUNS     inputs per target (default 1000000 when no -t is given)
#     -t SECONDS  time per target (with -r as well: whichever ends first)
#     -j JOBS     targets fuzzed at once (default 2)
#
# Each target starts from a copy of its seed corpus under build/asan/fuzz/<target>/corpus (kept between runs,
# so later runs start from what earlier ones found); inputs that crash in this run are saved beside it in
# crashes/, and the fuzzer's output goes to fuzz.log there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

runs=""
seconds=""
jobs=2
while getopts "r:t:j:h" opt; do
  case "$opt" in
    r) runs="$OPTARG" ;;
    t) seconds="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    *) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

bash scripts/install-deps.sh
bash scripts/npm-install.sh
cmake --preset asan >/dev/null
list="build/asan/fuzz-targets.txt"
mapfile -t entries < <(grep -v '^$' "$list" || true)
selected=()
for entry in "${entries[@]}"; do
  name="${entry%%$'\t'*}"
  if [ $# -eq 0 ]; then selected+=("$entry"); continue; fi
  for word in "$@"; do
    if [[ "$name" == *"$word"* ]]; then selected+=("$entry"); break; fi
  done
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "No fuzz target matches." >&2
  exit 2
fi
targets=()
for entry in "${selected[@]}"; do targets+=("${entry%%$'\t'*}"); done
cmake --build --preset asan -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp"
[ -n "$runs" ] || [ -n "$seconds" ] || runs=1000000
budget=()
[ -z "$runs" ] || budget+=(-runs="$runs")
[ -z "$seconds" ] || budget+=(-max_total_time="$seconds")

fuzz_one() {
  local name="$1" program="$2" seeds="$3" dict="${4:-}"
  local work="build/asan/fuzz/$name"
  rm -rf "$work/crashes"
  mkdir -p "$work/corpus" "$work/crashes"
  [ -d "$seeds" ] && cp -rn "$seeds/." "$work/corpus/"
  local status=0 options=()
  [ -z "$dict" ] || options+=(-dict="$dict")
  "$program" "${budget[@]}" "${options[@]}" -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/crashes/" \
    "$work/corpus" >"$work/fuzz.log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

echo "== fuzzing ${#selected[@]} targets, ${runs:+$runs runs}${runs:+${seconds:+ or }}${seconds:+${seconds}s} each, $jobs at a time"
start=$SECONDS
for entry in "${selected[@]}"; do
  IFS=$'\t' read -r name program seeds dict <<<"$entry"
  rm -f "build/asan/fuzz/$name/status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$name" "$program" "$seeds" "$dict" &
done
wait || true

failed=0
printf '%-40s %12s %8s %8s\n' target runs seconds crashes
for entry in "${selected[@]}"; do
  IFS=$'\t' read -r name program seeds dict <<<"$entry"
  work="build/asan/fuzz/$name"
  log="$work/fuzz.log"
  done_runs="$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)"
  [ -n "$done_runs" ] || done_runs="$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' | tail -1 || true)"
  took="$(grep -oE '^Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE '[0-9]+ second' | grep -oE '[0-9]+' || true)"
  crashes="$(find "$work/crashes" -type f | wc -l)"
  status="$(cat "$work/status" 2>/dev/null || echo 1)"
  # A fuzzer that stopped with an error but saved no input (an abort in start-up, say) counts as a crash too.
  if [ "$status" != 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
  [ "$crashes" -eq 0 ] || failed=1
  printf '%-40s %12s %8s %8s\n' "$name" "${done_runs:-?}" "${took:-?}" "$crashes"
  if [ "$crashes" -ne 0 ]; then echo "   see $log and $work/crashes/"; fi
done
echo "== fuzzing took $((SECONDS - start))s"
exit "$failed"
