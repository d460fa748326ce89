#!/usr/bin/env bash
# Builds the benchmarks under bench/ optimised (Release, build/bench) and runs each of them. Arguments are
# passed to every benchmark, for example --benchmark_filter=Normalize or --benchmark_repetitions=5.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/npm-install.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target benchmarks

# Every benchmark (bench_*) that a bench/<name>/ folder builds; the helper programs beside them are not run.
# Each one's results are also kept as JSON, and at the end every counter with a goal (bench/goals.tsv) is
# printed next to it.
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
mapfile -t programs < <(find build/bench/bench -mindepth 2 -maxdepth 2 -type f -perm -u+x -name "bench_*" | sort)
for program in "${programs[@]}"; do
  echo "== $program"
  "$program" --benchmark_out="$results/$(basename "$program").json" --benchmark_out_format=json "$@" || true
done
echo "== goals"
node scripts/bench_goals.mjs bench/goals.tsv "$results"/*.json
