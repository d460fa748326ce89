#!/usr/bin/env bash
# Installs every Debian package Tandry needs to build, run and test on a fresh Debian 12 machine.
# The lists live in scripts/packages.d/*.txt (one package a line, "#" starts a comment).
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here"/packages.d/*.txt | grep -v '^$' | sort -u)

missing=()
for p in "${packages[@]}"; do
  # A Node.js that did not come from Debian (a newer one) counts as present.
  if [[ "$p" == nodejs || "$p" == npm ]] && command -v node >/dev/null && command -v npm >/dev/null; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
