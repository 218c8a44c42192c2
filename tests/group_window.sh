#!/usr/bin/env bash
# Group play in three real windows on one virtual X display (loteria --commands, driven by
# scripts/group_screenshots.py): Ana creates a room, Beto and Cata find and join it, everybody
# gets ready, the host starts and Beto plays a few cards. Each window stays on an address of
# this run's own /24 inside 127.0.0.0/8. The five screenshots must come out as pictures.
#   usage: group_window.sh LOTERIA_BINARY WORKDIR
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: group_window.sh LOTERIA_BINARY WORKDIR" >&2
  exit 2
fi
binary=$1
workdir=$2
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "group window: FAIL: $*"
  exit 1
}

command -v python3 >/dev/null 2>&1 || fail "python3 is not installed"
rm -rf "$workdir" && mkdir -p "$workdir" || fail "cannot create $workdir"
source "$here/xvfb.sh"
start_xvfb "$workdir"
# This run's own loopback /24, from its process id (as the other window tests do).
prefix="127.$((1 + ($$ & 0x7fff) / 256)).$(($$ & 255))."

# The X and GL libraries leave allocations behind at exit that are not ours (see
# window_smoke.sh); the in-process tests check the game for leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
  timeout 600 \
  python3 "$here/../scripts/group_screenshots.py" "$binary" "$workdir" --prefix "$prefix" --cards 1 \
  >"$workdir/run.log" 2>&1 || { tail -n 20 "$workdir/run.log"; fail "the windows did not play the lobby"; }

for shot in room-list create-room host-wait-room client-wait-room group-game; do
  file="$workdir/$shot.png"
  [[ -s "$file" ]] || fail "no $shot.png"
  [[ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] || fail "$shot.png is not a PNG"
done
echo "group window: ok"
