#!/usr/bin/env bash
# The game binary links none of the libraries that it loads later (the sound module's, the
# printer module's, SDL2_ttf and SDL2_image, which it loads when first called): each of them,
# with what it brings, would be loaded before main() and delay the first frame.
#   usage: start_libraries.sh GAME_BINARY
set -uo pipefail

if [[ $# -ne 1 || ! -x "$1" ]]; then
  echo "usage: start_libraries.sh GAME_BINARY" >&2
  exit 2
fi
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n "$needed" ]] || { echo "start libraries: FAIL: readelf shows no libraries for $1"; exit 1; }
late=$(grep -E '^lib(SDL2_mixer|espeak-ng|SDL2_ttf|SDL2_image|cairo|rsvg|pango|fluidsynth)' <<<"$needed")
if [[ -n "$late" ]]; then
  echo "start libraries: FAIL: $1 links what it loads later:" $late
  exit 1
fi
echo "start libraries: PASS: $(wc -l <<<"$needed") libraries linked:" $needed
