#!/usr/bin/env bash
# The hosted wait room's QR code, read back from the real window: the game on a virtual X
# display (loteria --commands) on an address of this run's own inside 127.0.0.0/8 opens a room,
# takes a screenshot of its wait room, and zbarimg must read from it the page's address that
# `dump lobby` tells (waitRoom.webUrl). The screenshot stays in WORKDIR/web-wait-room.png.
#   usage: web_qr.sh LOTERIA_BINARY WORKDIR
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: web_qr.sh LOTERIA_BINARY WORKDIR" >&2
  exit 2
fi
binary=$1
workdir=$2

fail() {
  echo "web qr: FAIL: $*"
  exit 1
}

[[ -x "$binary" ]] || fail "$binary is not an executable"
command -v zbarimg >/dev/null 2>&1 || fail "zbarimg (zbar-tools) is not installed"
rm -rf "$workdir" && mkdir -p "$workdir" || fail "cannot create $workdir"
source "$(dirname "$0")/xvfb.sh"
start_xvfb "$workdir"
# An address and a web port of this run's own, from its process id (as the other window tests do).
address="127.$((1 + ($$ & 0x7fff) / 256)).$(($$ & 255)).1"
port=$((20000 + $$ % 20000))
export LOTERIA_LOOPBACK_ONLY=1 SDL_AUDIODRIVER=dummy

coproc GAME {
  env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 300 \
    "$binary" --commands --ip "$address" --web-port "$port" --prefs "$workdir/prefs.json" --seed 5 \
    2>"$workdir/game.log"
}
answer=""
say() {
  echo "$1" >&"${GAME[1]}"
  IFS= read -r answer <&"${GAME[0]}" || fail "no answer to '$1'; see $workdir/game.log"
  echo "$1 -> ${answer:0:200}" >>"$workdir/answers"
  [[ $answer == ok* ]] || fail "'$1' answered '$answer'"
}

for command in "type nameInputField Ana" "press playButton" "press friendsButton" \
    "press createRoomOpenButton" "type newRoomName Sala de Ana" "press createRoomButton" "wait 1.5"; do
  say "$command"
done
say "dump lobby"
url=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1][3:])["waitRoom"]["webUrl"])' "$answer") ||
  fail "no waitRoom.webUrl in: $answer"
[[ $url =~ ^http://${address//./\\.}:$port/[A-Z]{4}$ ]] || fail "the page's address is $url"
say "screenshot $workdir/web-wait-room.png"
say "quit"
exec {GAME[1]}>&-
wait "$GAME_PID" || fail "the game exited with code $?; see $workdir/game.log"

read_back=$(zbarimg --quiet --raw "$workdir/web-wait-room.png" 2>"$workdir/zbar.log") ||
  fail "zbarimg found no code in web-wait-room.png ($(cat "$workdir/zbar.log"))"
[[ $read_back == "$url" ]] || fail "the QR code says '$read_back', not '$url'"
echo "web qr: ok ($url)"
