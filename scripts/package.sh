#!/usr/bin/env bash
# Builds the Debian package of the game: build/loteria_VERSION_amd64.deb
# (the optimised build, installed under /usr; the version is the project's CMake version).
#   scripts/package.sh
set -euo pipefail

cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/loteria-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack --config build/default/CPackConfig.cmake -B "$work"
shopt -s nullglob
made=("$work"/loteria_*.deb)
if [[ ${#made[@]} -ne 1 ]]; then
  echo "package.sh: cpack made ${#made[@]} packages, not one" >&2
  exit 1
fi
rm -f build/loteria_*_amd64.deb  # one package in build/: this one
mv -f "${made[0]}" build/
echo "package.sh: build/$(basename "${made[0]}")"
