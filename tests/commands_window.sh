#!/usr/bin/env bash
# The real window driven by commands on standard input (loteria --commands) on a virtual X
# display: the answers, screenshots written by command (the menu, then the card panel of a solo
# game), sound written by SDL's disk driver: the menu music, then the caller's first call after
# the music has stopped. Then with no sound device at all: a solo game plays to its end silently,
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
  env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "${env[@]}" timeout 300 \
    "$binary" --commands --ip "$address" --prefs "$workdir/$name.prefs.json" --seed 5 \
    >"$workdir/$name.answers" 2>"$workdir/$name.log"
  local rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "--- answers ---"; cat "$workdir/$name.answers"
    echo "--- log (last 30 lines) ---"; tail -n 30 "$workdir/$name.log"
    [[ $rc -eq 124 ]] && fail "$name: the game did not end within 300 s"
    fail "$name: the game exited with code $rc"
  fi
}

# The shape of raw 16-bit stereo sound (44100 frames a second) in file $1, read a tenth of a
# second at a time: "MUSIC GAP CALL", the peak of the first loud stretch, the length in seconds
# of the first silence of at least a second after it, and the peak of what is heard after that
# silence (0 for a part that is not there). Where each part falls in the file depends on how fast
# the machine was (the sound device writes in real time, the game runs on frame time), so only
# their order counts.
sound_shape() {
  python3 - "$1" <<'PYTHON'
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples.frombytes(data[: len(data) // 2 * 2])
tenth = 2 * 4410
peaks = [max(map(abs, samples[i : i + tenth])) for i in range(0, len(samples), tenth)]
loud, quiet = 3000, 1000
music = gap = call = 0
i = next((k for k, p in enumerate(peaks) if p >= loud), len(peaks))
while i < len(peaks) and gap == 0:
    start = i
    while i < len(peaks) and peaks[i] >= quiet:
        i += 1
    music = max([music] + peaks[start:i])
    silent = i
    while i < len(peaks) and peaks[i] < quiet:
        i += 1
    if i - silent >= 10:
        gap = i - silent
call = max(peaks[i:], default=0) if gap else 0
print(music, gap / 10, call)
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
run with-sound SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" -- <<COMMANDS
state
type nameInputField Ana
press playButton
state
screenshot $shot
screenshot
fly away
screenshot $workdir/no-such-folder/shot.png
wait 2.5
press soloButton
dump soloPanel
slide singlePlayerSlider 2
press startSoloButton
wait 3.4
dump cardPanel
screenshot $cardshot
wait 1
quit
COMMANDS
expect_answers with-sound "ok MAIN_MENU" ok ok "ok MAIN_MENU" ok "error: usage: screenshot PATH" \
  "error: unknown command 'fly' (commands: press, type, slide, wait, until, state, dump, quit, screenshot)" \
  "error: could not write $workdir/no-such-folder/shot.png; see the log" \
  ok ok "$(sed -n 11p "$workdir/with-sound.answers")" ok ok ok \
  "$(sed -n 15p "$workdir/with-sound.answers")" ok ok ok
solo=$(sed -n 11p "$workdir/with-sound.answers")
[[ "$solo" == 'ok {'*'"name":"soloPanel"'*'"shown":true'* ]] || fail "the solo panel is not shown: $solo"
panel=$(sed -n 15p "$workdir/with-sound.answers")
[[ "$panel" == 'ok {'*'"animatorState":"Shown"'*'"name":"cardPanel"'*'"shown":true'* ]] ||
  fail "the card panel is not shown 3.4 s into the game: $panel"
for picture in "$shot" "$cardshot"; do
  [[ -f "$picture" ]] || fail "no screenshot at $picture"
  size=$(stat -c %s "$picture")
  (( size >= 4096 )) || fail "the screenshot $picture is only $size bytes"
done
cmp -s "$shot" "$cardshot" && fail "the card panel's screenshot is the menu's"
[[ -f "$sound" ]] || fail "no sound was written to $sound"
bytes=$(stat -c %s "$sound")
# The menu music (made in the background while the window opens, slowly under the sanitizers,
# and played once made), then silence from the start of the game, when the music stops, to the
# caller's first call 3 s later, then that call until the end.
shape=$(sound_shape "$sound") || fail "cannot read the sound in $sound"
read -r music gap call <<<"$shape"
(( music >= 3000 )) || fail "the menus are silent (peak $music, $bytes bytes of sound)"
[[ $gap != 0 ]] || fail "the music never stopped for the game ($bytes bytes of sound)"
(( call >= 3000 )) || fail "the first call is silent (peak $call after $gap s of silence)"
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

echo "commands window: PASS: screenshots written, music peak $music, $gap s of silence, first call peak $call"
echo "  ($bytes bytes of sound); without a device a solo game played to its lose panel"
