#!/usr/bin/env bash
# Installs the npm packages of every folder that has a package-lock.json (stand-in server, fonts, test scripts).
# Install scripts are not run: some packages start telemetry from them, and none of ours needs one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
git ls-files '*package-lock.json' 2>/dev/null | while read -r lock; do
  dir="$(dirname "$lock")"
  stamp="$dir/node_modules/.tandry-installed"
  if [ -f "$stamp" ] && [ "$stamp" -nt "$lock" ]; then continue; fi
  echo "npm ci in $dir"
  (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$stamp"
done
