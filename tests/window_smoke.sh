#!/usr/bin/env bash
# The real game in a real window on a virtual X display: it must draw 120 frames, save the last
# one and quit cleanly.   usage: window_smoke.sh LOTERIA_BINARY WORKDIR
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: window_smoke.sh LOTERIA_BINARY WORKDIR" >&2
  exit 2
fi
binary=$1
workdir=$2

fail() {
  echo "window smoke: FAIL: $*"
  exit 1
}

[[ -x "$binary" ]] || fail "$binary is not an executable"

mkdir -p "$workdir" || fail "cannot create $workdir"
source "$(dirname "$0")/xvfb.sh"
start_xvfb "$workdir"
shot="$workdir/smoke.png"
log="$workdir/smoke.log"
rm -f "$shot" "$workdir/prefs.json"
# An address of this run's own inside 127.0.0.0/8, from its process id (as the unit tests do).
address="127.$((1 + ($$ & 0x7fff) / 256)).$(($$ & 255)).1"

# Under AddressSanitizer the X11 and OpenGL libraries (libdbus, the Mesa driver) leave a few
# allocations behind at exit that are not ours; leaks in the game are checked by the in-process
# tests, so this run checks everything else the sanitizers do but not leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
SDL_AUDIODRIVER=dummy timeout 300 \
  "$binary" --ip "$address" --prefs "$workdir/prefs.json" --frames 120 --screenshot "$shot" \
  >"$log" 2>&1
rc=$?

if [[ $rc -ne 0 ]]; then
  echo "--- output of the game (last 40 lines) ---"
  tail -n 40 "$log"
  [[ $rc -eq 124 ]] && fail "the game did not quit within 300 s"
  fail "the game exited with code $rc"
fi
[[ -f "$shot" ]] || fail "no screenshot at $shot"

size=$(stat -c %s "$shot")
# An empty or single-colour frame compresses to a few hundred bytes; the menu is far larger.
(( size >= 4096 )) || fail "the screenshot is only $size bytes"

colours=unknown
if command -v identify >/dev/null 2>&1; then
  colours=$(identify -format '%k' "$shot" 2>/dev/null) || fail "identify cannot read $shot"
  [[ "$colours" =~ ^[0-9]+$ ]] || fail "identify gave '$colours' for the colour count"
  (( colours > 16 )) || fail "the screenshot has only $colours colours"
fi

echo "window smoke: PASS: exit 0, $shot is $size bytes, $colours colours"
