#!/usr/bin/env bash
# Builds Tandry and runs it against the local stand-in server, whose simulated companion holds a machine and a
# couple of live sessions. It runs as the instance "demo": its credentials and documents are its own, apart
# from yours.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/npm-install.sh
# The default preset is the optimised build (with debug information) that CI tests.
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tandry tandry-sign-in

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to open the window on. Run it under Xvfb instead:"
  echo "  xvfb-run -a -s '-screen 0 1440x900x24' bash scripts/run.sh"
  exit 1
fi

demo="$root/build/demo"
mkdir -p "$demo"
# The demo is an instance of its own: its keychain entry ("Tandry (demo)") and documents are not those of
# your own account, which it never reads or replaces.
export TANDRY_INSTANCE=demo
export XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config" XDG_CACHE_HOME="$demo/cache"
rm -f "$demo/standin.json"
node testing/server/src/demo.js --info "$demo/standin.json" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  [ -s "$demo/standin.json" ] && break
  kill -0 "$server" 2>/dev/null || { echo "The stand-in server did not start." >&2; exit 1; }
  sleep 0.1
done
read -r url secret < <(node -e 'const i = require(process.argv[1]); console.log(i.url, i.secret)' "$demo/standin.json")

# The secret goes through standard input: on the command line every user could read it.
build/default/shell/tandry-sign-in --server "$url" <<<"$secret"
build/default/shell/tandry
