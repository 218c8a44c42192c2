#!/usr/bin/env bash
# The installed game, its prefix moved elsewhere after installing, plays a whole solo game from
# there with nothing else to find its assets by: no $LOTERIA_ASSETS, no assets beside it, run
# from a folder of its own. Then, with the moved prefix's assets taken away, it must fail and
# name the place it looked for them, so the game above can only have used that copy.
#   usage: installed_copy.sh BUILD_DIR WORKDIR
set -uo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: installed_copy.sh BUILD_DIR WORKDIR" >&2
  exit 2
fi
build=$1
workdir=$2

fail() {
  echo "installed copy: FAIL: $*"
  exit 1
}

export LOTERIA_LOOPBACK_ONLY=1
unset LOTERIA_ASSETS
rm -rf "$workdir" && mkdir -p "$workdir" || fail "cannot create $workdir"
cmake --install "$build" --prefix "$workdir/first" >"$workdir/install.log" 2>&1 ||
  { cat "$workdir/install.log"; fail "cmake --install failed"; }
mv "$workdir/first" "$workdir/moved" || fail "cannot move the prefix"
prefix=$workdir/moved
binary=$prefix/bin/loteria
[[ -x "$binary" ]] || fail "no binary at $binary"
[[ ! -e "$prefix/bin/assets" ]] || fail "the install put assets beside the binary"

# An address of this run's own inside 127.0.0.0/8, from its process id (as the unit tests do).
address="127.$((1 + ($$ & 0x7fff) / 256)).$(($$ & 255)).1"
play() {  # play SECONDS: at most that long
  (cd "$workdir" && timeout "$1" "$binary" --headless --ip "$address" --prefs "$workdir/prefs.json" \
     --seed 18 --time-scale 1000)
}

# A solo game won once every card of the board was called.
commands=$'type nameInputField Ana\npress playButton\npress soloButton\nslide singlePlayerSlider 2
press startSoloButton\nwait 3.5\n'
for i in $(seq 0 15); do commands+="press beansToggles[$i]"$'\n'; done
commands+=$'wait 215\npress loteriaButton\nstate\ndump winPanel\nquit\n'
answers=$(printf '%s' "$commands" | play 120 2>"$workdir/game.log")
rc=$?
if [[ $rc -ne 0 ]]; then
  tail -n 20 "$workdir/game.log"
  fail "the moved copy exited with code $rc"
fi
bad=$(grep -v '^ok' <<<"$answers")
[[ -z "$bad" ]] || fail "the moved copy answered: $bad"
grep -qx 'ok ENDGAME' <<<"$answers" || fail "the game did not end: $answers"
grep -q '"name":"winPanel".*"shown":true\|"shown":true.*"name":"winPanel"' <<<"$answers" ||
  fail "the win panel is not shown: $(tail -n 2 <<<"$answers")"

# Its page for phones is installed beside the catalogue it played from, where a hosted room
# serves it from.
for file in index.html style.css app.js; do
  [[ -f "$prefix/share/loteria/web/$file" ]] || fail "no $file of the page for phones installed"
done
# It prints the boards through the printer it was installed with, and says so when that is gone.
(cd "$workdir" && timeout 120 "$binary" --print-boards "$workdir/boards.pdf" --paper letter) \
  2>"$workdir/print.log" || fail "the moved copy could not print: $(cat "$workdir/print.log")"
[[ "$(head -c 5 "$workdir/boards.pdf")" == "%PDF-" ]] || fail "the moved copy printed no PDF"
printer=$prefix/lib/loteria/loteria-print.so
mv "$printer" "$printer.away" || fail "cannot take the printer away"
(cd "$workdir" && timeout 60 "$binary" --print-boards "$workdir/none.pdf") 2>"$workdir/noprint.log" &&
  fail "the moved copy printed without its printer"
grep -qF "board printer is missing" "$workdir/noprint.log" ||
  fail "without its printer it said: $(cat "$workdir/noprint.log")"
[[ ! -e "$workdir/none.pdf" ]] || fail "without its printer it left $workdir/none.pdf"
mv "$printer.away" "$printer" || fail "cannot put the printer back"

# Its window loads the sound it was installed with once the first frame is on screen, and plays
# on silently, saying so, when that is gone (SDL's dummy drivers: no display or sound card needed).
window() {  # window LOG: a few seconds of the menu
  (cd "$workdir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$binary" --frames 180 \
     --ip "$address" --prefs "$workdir/prefs.json") 2>"$1"
}
window "$workdir/sound.log" || fail "the moved copy's window failed: $(cat "$workdir/sound.log")"
grep -qF "audio: 44100 Hz through dummy" "$workdir/sound.log" ||
  fail "the moved copy's window opened no sound: $(cat "$workdir/sound.log")"
sound=$prefix/lib/loteria/loteria-sound.so
mv "$sound" "$sound.away" || fail "cannot take the sound away"
window "$workdir/nosound.log" || fail "without its sound the window failed: $(cat "$workdir/nosound.log")"
grep -qF "the sound is missing" "$workdir/nosound.log" ||
  fail "without its sound it said: $(cat "$workdir/nosound.log")"
mv "$sound.away" "$sound" || fail "cannot put the sound back"

# Without the moved prefix's assets it finds none anywhere else.
mv "$prefix/share/loteria" "$prefix/share/loteria.away" || fail "cannot take the assets away"
printf 'quit\n' | play 60 >"$workdir/without.out" 2>"$workdir/without.log"
rc=$?
[[ $rc -ne 0 ]] || fail "the moved copy started without its assets (found some elsewhere)"
grep -qF "$prefix/share/loteria/catalogue.json" "$workdir/without.log" ||
  fail "without its assets it did not name $prefix/share/loteria: $(cat "$workdir/without.log")"

echo "installed copy: PASS: a solo game won from the moved prefix $prefix"
