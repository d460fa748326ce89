#!/usr/bin/env bash
# Installs what is needed, builds everything optimised as users run it (RelWithDebInfo), runs every test; then
# builds the GUI-free libraries a second time under ASan and UBSan (with clang, which also builds the fuzz
# targets) and runs their tests.
# Prints the time of every phase as it ends and a summary at the end, with the ccache hits of each build.
# Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

summary=()
minutes() { awk -v s="$1" 'BEGIN { s = int(s + 0.5); printf "%dm%02ds", s / 60, s % 60 }'; }
# phase <label> <command...>: runs the command, then prints its wall time and CPU time (user+sys of every process
# it ran), which stays comparable when the machine is shared or has fewer cores.
phase() {
  local label="$1"
  shift
  local report real user sys line
  report="$(mktemp)"
  local TIMEFORMAT='%R %U %S'
  { time "$@" 2>&3; } 3>&2 2>"$report"
  read -r real user sys <"$report"
  rm -f "$report"
  line="$(printf '%-18s %8s wall %8s CPU' "$label" "$(minutes "$real")" \
    "$(minutes "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")")"
  echo "== $line"
  summary+=("$line")
}

quietly() { "$@" >/dev/null; }

# ccache's hit counts, to show in the log how much a build could reuse.
ccache_counts() {
  command -v ccache >/dev/null || return 0
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit += $2 }
    $1 == "cache_miss" { miss += $2 }
    END { print hit + 0, miss + 0 }'
}
build() {
  local preset="$1" before after
  before="$(ccache_counts)"
  cmake --build --preset "$preset" -j "$jobs"
  after="$(ccache_counts)"
  if [ -n "$before" ] && [ -n "$after" ]; then
    read -r h0 m0 <<<"$before"
    read -r h1 m1 <<<"$after"
    echo "== ccache: $((h1 - h0)) hits, $((m1 - m0)) misses (shared with any other build on the machine)"
  fi
}

# The two builds need a few GB; say what the disk has, so that a build that runs out of room is told apart.
echo "== disk: $(df -h . | awk 'NR == 2 { print $4 " free of " $2 }')"
phase "install" bash scripts/install-deps.sh
phase "npm install" bash scripts/npm-install.sh
phase "format check" bash scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen

jobs="$(nproc)"
for preset in default asan; do
  echo "== $preset: configure, build, test ($jobs jobs)"
  # Precompiled Qt headers for the test programs: a cold build's test sources compile in less than half the time,
  # though ccache cannot reuse them in another clone (see cmake/TandryTargets.cmake).
  phase "$preset configure" quietly cmake --preset "$preset" -DTANDRY_TEST_PCH=ON
  phase "$preset build" build "$preset"
  phase "$preset test" ctest --preset "$preset" -j "$jobs"
done

echo "== phases:"
printf '   %s\n' "${summary[@]}"
echo "   total              $(minutes "$SECONDS") wall"
echo "== build trees: $(du -sh build/default build/asan 2>/dev/null | awk '{ printf "%s %s  ", $2, $1 }')"
