#!/usr/bin/env bash
# Builds the benchmarks under bench/ optimised (Release, build/bench) and runs each of them. Arguments are
# passed to every benchmark, for example --benchmark_filter=Normalize or --benchmark_repetitions=5.
# Each folder bench/<name>/ builds the executable bench_<name>.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/npm-install.sh

names=()
for dir in bench/*/; do
  [ -f "$dir/CMakeLists.txt" ] && names+=("$(basename "$dir")")
done
[ ${#names[@]} -gt 0 ] || { echo "No benchmarks under bench/"; exit 0; }

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target "${names[@]/#/bench_}"
for name in "${names[@]}"; do
  echo "== bench_$name"
  "build/bench/bench/$name/bench_$name" "$@"
done
