#!/usr/bin/env bash
# Builds Tandry and runs it against the local stand-in server with a simulated machine and agent.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/npm-install.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
echo "The desktop program is not part of this build yet; nothing to run."
