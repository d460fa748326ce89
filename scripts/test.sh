#!/usr/bin/env bash
# Installs what is needed, builds everything, runs every test; then builds the GUI-free libraries a second
# time under ASan and UBSan (with clang, which also builds the fuzz targets) and runs their tests.
# Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/npm-install.sh
export QT_QPA_PLATFORM=offscreen

jobs="$(nproc)"
for preset in default asan; do
  echo "== $preset: configure, build, test"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
