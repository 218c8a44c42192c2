#!/usr/bin/env bash
# The real window driven by commands on standard input (loteria --commands) on a virtual X
# display: the answers, the window's own icon, screenshots written by command (the menu, then
# the card panel of a solo game), sound written by SDL's disk driver: the menu music, nothing while the game is quiet
# after it, then the caller's first call. Then with no sound device at all: a solo game plays to its end silently,
# and the log says once that there is no sound.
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
mkdir -p "$workdir" || fail "cannot create $workdir"
source "$(dirname "$0")/xvfb.sh"
start_xvfb "$workdir"
# An address of this run's own inside 127.0.0.0/8, from its process id (as the unit tests do).
address="127.$((1 + ($$ & 0x7fff) / 256)).$(($$ & 255)).1"

# Runs the game as a coprocess, fed one command at a time: start_game NAME VAR=VALUE... --
# (extra environment first), then `say COMMAND` (its answer is added to $workdir/NAME.answers,
# the log goes to $workdir/NAME.log) and end_game (it closes the game's input and waits for it).
start_game() {
  game_name=$1
  shift
  local env=()
  while [[ $# -gt 0 && $1 != -- ]]; do env+=("$1"); shift; done
  rm -f "$workdir/$game_name.prefs.json" "$workdir/$game_name.answers"
  # The X and GL libraries leave allocations behind at exit that are not ours (see
  # window_smoke.sh); the in-process tests check the game for leaks.
  coproc GAME {
    env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "${env[@]}" timeout 300 \
      "$binary" --commands --ip "$address" --prefs "$workdir/$game_name.prefs.json" --seed 5 \
      2>"$workdir/$game_name.log"
  }
}
say() {
  local answer=""
  echo "$1" >&"${GAME[1]}"
  IFS= read -r answer <&"${GAME[0]}" || fail "$game_name: no answer to '$1'; see $workdir/$game_name.log"
  echo "$answer" >>"$workdir/$game_name.answers"
}
end_game() {
  exec {GAME[1]}>&-
  wait "$GAME_PID"
  local rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "--- answers ---"; cat "$workdir/$game_name.answers"
    echo "--- log (last 30 lines) ---"; tail -n 30 "$workdir/$game_name.log"
    [[ $rc -eq 124 ]] && fail "$game_name: the game did not end within 300 s"
    fail "$game_name: the game exited with code $rc"
  fi
}

# The game with the commands on stdin, one after another: run NAME VAR=VALUE... -- < commands
run() {
  start_game "$@"
  local command
  while IFS= read -r command; do say "$command"; done
  end_game
}

# The peak of raw 16-bit stereo sound in file $1 from byte $2 to byte $3.
sound_peak() {
  python3 - "$@" <<'PYTHON'
import array, sys
with open(sys.argv[1], "rb") as f:
    data = f.read()[int(sys.argv[2]) // 2 * 2 : int(sys.argv[3]) // 2 * 2]
samples = array.array("h")
samples.frombytes(data)
print(max(map(abs, samples), default=0))
PYTHON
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

# 1. With sound, written to a file (44100 frames a second, 4 bytes a frame, in real time).
shot="$workdir/menu.png"
cardshot="$workdir/card-panel.png"
sound="$workdir/sound.raw"
rm -f "$shot" "$cardshot" "$sound"
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
start_game with-sound SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" --
for command in state "type nameInputField Ana" "press playButton" state "screenshot $shot" \
  screenshot "fly away" "screenshot $workdir/no-such-folder/shot.png" "wait 2.5" \
  "press soloButton" "dump soloPanel" "slide singlePlayerSlider 2" "press startSoloButton" \
  "wait 1"; do
  say "$command"
done
# The window carries its own icon (set once the first frame is up), as the desktop reads it.
if command -v xprop >/dev/null 2>&1; then
  icon=$(xprop -name "Lotería" _NET_WM_ICON 2>&1 | head -c 200)
  [[ "$icon" == "_NET_WM_ICON(CARDINAL) = "*"Icon (128 x 128)"* ]] || fail "the window has no icon of its own: $icon"
fi
# The game has started and the music stopped; the first call comes 3 s after the start. The
# sound device writes while something plays, so nothing is written in the quiet before it.
music_end=$(size_of "$sound")
say "wait 1"
quiet_end=$(size_of "$sound")
for command in "wait 1.4" "dump cardPanel" "screenshot $cardshot" "wait 1" quit; do
  say "$command"
done
end_game
expect_answers with-sound "ok MAIN_MENU" ok ok "ok MAIN_MENU" ok "error: usage: screenshot PATH" \
  "error: unknown command 'fly' (commands: press, type, slide, wait, until, state, dump, web, quit, screenshot)" \
  "error: could not write $workdir/no-such-folder/shot.png; see the log" \
  ok ok "$(sed -n 11p "$workdir/with-sound.answers")" ok ok ok ok ok \
  "$(sed -n 17p "$workdir/with-sound.answers")" ok ok ok
solo=$(sed -n 11p "$workdir/with-sound.answers")
[[ "$solo" == 'ok {'*'"name":"soloPanel"'*'"shown":true'* ]] || fail "the solo panel is not shown: $solo"
panel=$(sed -n 17p "$workdir/with-sound.answers")
[[ "$panel" == 'ok {'*'"animatorState":"Shown"'*'"name":"cardPanel"'*'"shown":true'* ]] ||
  fail "the card panel is not shown 3.4 s into the game: $panel"
for picture in "$shot" "$cardshot"; do
  [[ -f "$picture" ]] || fail "no screenshot at $picture"
  size=$(stat -c %s "$picture")
  (( size >= 4096 )) || fail "the screenshot $picture is only $size bytes"
done
cmp -s "$shot" "$cardshot" && fail "the card panel's screenshot is the menu's"
[[ -f "$sound" ]] || fail "no sound was written to $sound"
bytes=$(size_of "$sound")
# The menu music (made in the background while the window opens, slowly under the sanitizers,
# and played once made) up to the game's start; nothing in the quiet second after it (a
# buffer or two of the music's end at most); then the caller's first call.
music=$(sound_peak "$sound" 0 "$music_end") || fail "cannot read the sound in $sound"
call=$(sound_peak "$sound" "$quiet_end" "$bytes") || fail "cannot read the sound in $sound"
(( music >= 3000 )) || fail "the menus are silent (peak $music, $music_end bytes of sound)"
(( quiet_end - music_end <= 2 * 4096 )) ||
  fail "$((quiet_end - music_end)) bytes of sound were written while nothing played"
(( call >= 3000 )) || fail "the first call is silent (peak $call in $((bytes - quiet_end)) bytes)"
grep -q "audio: 44100 Hz through disk" "$workdir/with-sound.log" || fail "no audio line in the log"

# 2. No sound device: a solo game plays and ends, silently, and the log says so once. Once the
# countdown is over sixteen beans go down, the claim shows, and it loses (at most one card of the
# board has been called).
beans=""
for i in $(seq 0 15); do beans+="press beansToggles[$i]"$'\n'; done
run no-sound SDL_AUDIODRIVER=no-such-driver -- <<COMMANDS
type nameInputField Ana
press playButton
press soloButton
press startSoloButton
wait 3.2
${beans}press loteriaButton
until ENDGAME 2
dump losePanel
COMMANDS
expected=(ok ok ok ok)
for i in $(seq 0 15); do expected+=(ok); done
expected+=(ok ok "ok ENDGAME" "$(tail -n 1 "$workdir/no-sound.answers")")
expect_answers no-sound "${expected[@]}"
[[ "$(tail -n 1 "$workdir/no-sound.answers")" == 'ok {'*'"name":"losePanel"'*'"shown":true'* ]] ||
  fail "the lose panel is not shown: $(tail -n 1 "$workdir/no-sound.answers")"
count=$(grep -c "playing silently" "$workdir/no-sound.log")
[[ $count -eq 1 ]] || fail "the log says $count times that there is no sound"

echo "commands window: PASS: screenshots written, music peak $music, $((quiet_end - music_end)) bytes" \
  "in the quiet second, first call peak $call"
echo "  ($bytes bytes of sound); without a device a solo game played to its lose panel"
