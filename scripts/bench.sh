#!/usr/bin/env bash
# Builds the benchmarks under bench/ optimised and runs each of them. Arguments are passed to every benchmark,
# for example --benchmark_filter=Normalize or --benchmark_repetitions=5.
#   TANDRY_BENCH_PRESET=default  measure the program as users build it (the default preset, optimised with
#                                debug information, under build/default) instead of the bench preset (Release,
#                                build/bench)
#   TANDRY_BENCH_ONLY="bench_program_start bench_idle_frames"  build and run only these benchmarks
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

preset="${TANDRY_BENCH_PRESET:-bench}"
case "$preset" in
bench) configure=(--preset bench) ;;
default) configure=(--preset default -DTANDRY_BUILD_BENCH=ON) ;;
*)
  echo "TANDRY_BENCH_PRESET is bench or default, not $preset" >&2
  exit 2
  ;;
esac
build="build/$preset"
read -r -a only <<<"${TANDRY_BENCH_ONLY:-}"

bash scripts/install-deps.sh
bash scripts/npm-install.sh
cmake "${configure[@]}" >/dev/null
if [ "${#only[@]}" -gt 0 ]; then
  cmake --build "$build" -j "$(nproc)" --target "${only[@]}"
else
  cmake --build "$build" -j "$(nproc)" --target benchmarks
fi

# Every benchmark (bench_*) that a bench/<name>/ folder builds; the helper programs beside them are not run.
# Each one's results are also kept as JSON, and at the end every counter with a goal (bench/goals.tsv) is
# printed next to it.
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
mapfile -t programs < <(find "$build/bench" -mindepth 2 -maxdepth 2 -type f -perm -u+x -name "bench_*" | sort)
echo "== preset $preset ($(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" | cut -d= -f2))"
for program in "${programs[@]}"; do
  name="$(basename "$program")"
  if [ "${#only[@]}" -gt 0 ] && [[ ! " ${only[*]} " == *" $name "* ]]; then
    continue
  fi
  echo "== $program"
  "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" || true
done
echo "== goals"
node scripts/bench_goals.mjs bench/goals.tsv "$results"/*.json
