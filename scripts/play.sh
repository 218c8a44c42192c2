#!/usr/bin/env bash
# Builds the game and opens it: scripts/play.sh [loteria options]
# (scripts/play.sh --help lists them; --headless plays it from commands on standard input.)
set -euo pipefail

cd "$(dirname "$0")/.."

headless=false
for arg in "$@"; do
  case "$arg" in
    --headless|--help|-h) headless=true ;;
  esac
done

if [[ "$headless" == false && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "play.sh: no display found (DISPLAY and WAYLAND_DISPLAY are both empty)." >&2
  echo "play.sh: Lotería opens a window, so it needs a desktop session; run this from one." >&2
  echo "play.sh: without one, play it from the terminal: scripts/play.sh --headless --ip 127.0.0.1" >&2
  echo "play.sh: (then type commands such as 'state', 'dump', 'press playButton', 'quit')." >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target loteria
exec build/default/loteria "$@"
