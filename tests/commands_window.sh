#!/usr/bin/env bash
# The real window driven by commands on standard input (loteria --commands) on a virtual X
# display: the answers, a screenshot written by command, sound written by SDL's disk driver and
# not silent; then the same with no sound device at all, which must play silently and say so once.
#   usage: commands_window.sh LOTERIA_BINARY WORKDIR
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: commands_window.sh LOTERIA_BINARY WORKDIR" >&2
  exit 2
fi
binary=$1
workdir=$2

fail() {
  echo "commands window: FAIL: $*"
  exit 1
}

[[ -x "$binary" ]] || fail "$binary is not an executable"
command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is not installed"
mkdir -p "$workdir" || fail "cannot create $workdir"

# Runs the game with the commands on stdin; the answers go to $workdir/$1.answers, the log to
# $workdir/$1.log. Extra environment comes first: run NAME VAR=VALUE... -- < commands
run() {
  local name=$1
  shift
  local env=()
  while [[ $# -gt 0 && $1 != -- ]]; do env+=("$1"); shift; done
  rm -f "$workdir/$name.prefs.json"
  # The X and GL libraries leave allocations behind at exit that are not ours (see
  # window_smoke.sh); the in-process tests check the game for leaks.
  env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "${env[@]}" timeout 90 \
    xvfb-run -a -s "-screen 0 720x1280x24" \
    "$binary" --commands --ip 127.0.0.1 --prefs "$workdir/$name.prefs.json" --seed 5 \
    >"$workdir/$name.answers" 2>"$workdir/$name.log"
  local rc=$?
  if [[ $rc -ne 0 ]]; then
    tail -n 30 "$workdir/$name.log"
    fail "$name: the game exited with code $rc"
  fi
}

# The largest sample (absolute value) of a raw 16-bit file.
peak() {
  od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}

expect_answers() {
  local name=$1
  shift
  local expected
  expected=$(printf '%s\n' "$@")
  if [[ "$(cat "$workdir/$name.answers")" != "$expected" ]]; then
    echo "--- expected ---"; echo "$expected"
    echo "--- got ---"; cat "$workdir/$name.answers"
    echo "--- log ---"; tail -n 20 "$workdir/$name.log"
    fail "$name: the answers differ"
  fi
}

# 1. With sound, written to a file.
shot="$workdir/menu.png"
sound="$workdir/sound.raw"
rm -f "$shot" "$sound"
run with-sound SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" -- <<COMMANDS
state
type nameInputField Ana
press playButton
state
screenshot $shot
screenshot
fly away
wait 1.5
press soloButton
dump soloPanel
quit
COMMANDS
expect_answers with-sound "ok MAIN_MENU" ok ok "ok MAIN_MENU" ok "error: usage: screenshot PATH" \
  "error: unknown command 'fly' (commands: press, type, slide, wait, until, state, dump, quit, screenshot)" \
  ok ok "$(sed -n 10p "$workdir/with-sound.answers")" ok
solo=$(sed -n 10p "$workdir/with-sound.answers")
[[ "$solo" == 'ok {'*'"name":"soloPanel"'*'"shown":true'* ]] || fail "the solo panel is not shown: $solo"
[[ -f "$shot" ]] || fail "no screenshot at $shot"
size=$(stat -c %s "$shot")
(( size >= 4096 )) || fail "the screenshot is only $size bytes"
[[ -f "$sound" ]] || fail "no sound was written to $sound"
bytes=$(stat -c %s "$sound")
# Over 1.5 s of the menu's music at 44100 frames a second, 4 bytes a frame.
(( bytes >= 200000 )) || fail "only $bytes bytes of sound"
level=$(peak "$sound")
(( level >= 3000 )) || fail "the sound is silent (peak $level)"
grep -q "audio: 44100 Hz through disk" "$workdir/with-sound.log" || fail "no audio line in the log"

# 2. No sound device: the same commands play, silently, and the log says so once.
run no-sound SDL_AUDIODRIVER=no-such-driver -- <<COMMANDS
type nameInputField Ana
press playButton
press soloButton
wait 0.5
state
COMMANDS
expect_answers no-sound ok ok ok ok "ok GAMEPLAY"
count=$(grep -c "playing silently" "$workdir/no-sound.log")
[[ $count -eq 1 ]] || fail "the log says $count times that there is no sound"

echo "commands window: PASS: screenshot $size bytes, sound peak $level in $bytes bytes"
