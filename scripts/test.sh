#!/usr/bin/env bash
# Builds the game and runs every test: scripts/test.sh [--asan]
#   (the page's browser tests with the optimised build)
#   --asan   use the AddressSanitizer + UndefinedBehaviorSanitizer build (build/asan)
set -euo pipefail

# Tests send and listen on 127.0.0.0/8 only, whatever network this machine has.
export LOTERIA_LOOPBACK_ONLY=1

preset=default
for arg in "$@"; do
  case "$arg" in
    --asan) preset=asan ;;
    -h|--help)
      echo "usage: scripts/test.sh [--asan]"
      exit 0
      ;;
    *)
      echo "test.sh: unknown option $arg (usage: scripts/test.sh [--asan])" >&2
      exit 2
      ;;
  esac
done

cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"

# The web table's page in a real browser (Debian's chromium through playwright-core, from the
# lock file), against the optimised build's game, on loopback.
if [[ "$preset" == default ]]; then
  npm ci --no-audit --no-fund
  node --test tests/web/
fi
