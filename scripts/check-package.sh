#!/usr/bin/env bash
# Checks a Debian package of the game as a machine installing it would see it: its
# dependencies, its contents, and the game unpacked from it starting from where it was unpacked.
#   scripts/check-package.sh build/loteria_VERSION_amd64.deb
set -uo pipefail

if [[ $# -ne 1 || ! -f "$1" ]]; then
  echo "usage: scripts/check-package.sh PACKAGE.deb" >&2
  exit 2
fi
deb=$1
problems=0
fail() {
  echo "check-package: FAIL: $*"
  problems=$((problems + 1))
}

echo "== dpkg-deb -I $deb =="
dpkg-deb -I "$deb" || { echo "check-package: FAIL: dpkg-deb cannot read $deb"; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
[[ "$(basename "$deb")" == "loteria_${version}_amd64.deb" ]] ||
  fail "the file is named $(basename "$deb"), its version is $version"
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(sed 's/ *([^)]*)//g' <<<"$depends" | tr ',' '\n' | tr -d ' ')
# Named by hand: the voice data, the fonts, and SDL2_ttf and SDL2_image (loaded when first called);
# found by dpkg-shlibdeps: the libraries the game and its modules (the printer, the sound) link.
for wanted in espeak-ng-data fonts-noto-color-emoji fonts-dejavu-core libc6 libstdc++6 \
  libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libespeak-ng1 \
  liboscpack1 liblo7; do
  grep -qxF "$wanted" <<<"$depended" || fail "Depends has no $wanted: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for wanted in ./usr/bin/loteria ./usr/share/loteria/catalogue.json \
  ./usr/share/loteria/art/card_frame.svg ./usr/share/applications/org.loteria.Loteria.desktop \
  ./usr/share/icons/hicolor/scalable/apps/org.loteria.Loteria.svg \
  ./usr/share/metainfo/org.loteria.Loteria.metainfo.xml ./usr/share/man/man6/loteria.6.gz \
  ./usr/share/man/es/man6/loteria.6.gz ./usr/share/loteria/po/en.po ./usr/share/loteria/po/es.po \
  ./usr/share/loteria/web/index.html ./usr/share/loteria/web/style.css ./usr/share/loteria/web/app.js \
  ./usr/lib/loteria/loteria-print.so ./usr/lib/loteria/loteria-sound.so; do
  grep -qxF "$wanted" <<<"$contents" || fail "the package holds no $wanted"
done

# The game unpacked somewhere else than /usr finds the assets it came with.
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/loteria-unpacked-XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb cannot unpack $deb"
# An address of this run's own inside 127.0.0.0/8, from its process id (as the tests do).
address="127.$((1 + ($$ & 0x7fff) / 256)).$(($$ & 255)).1"
answer=$(printf 'state\n' | (cd "$unpacked" && env -u LOTERIA_ASSETS LOTERIA_LOOPBACK_ONLY=1 \
  timeout 60 ./usr/bin/loteria --headless --ip "$address" --prefs "$unpacked/prefs.json") 2>&1)
[[ "$answer" == "ok MAIN_MENU" ]] || fail "the unpacked game answered: $answer"
# Its window finds the sound module it came with (SDL's dummy drivers: no display or sound card).
heard=$(cd "$unpacked" && env -u LOTERIA_ASSETS LOTERIA_LOOPBACK_ONLY=1 SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy timeout 60 ./usr/bin/loteria --frames 180 --ip "$address" \
  --prefs "$unpacked/prefs.json" 2>&1 </dev/null)
grep -qF "audio: 44100 Hz through dummy" <<<"$heard" ||
  fail "the unpacked game's window opened no sound: $heard"

if (( problems > 0 )); then
  exit 1
fi
echo "check-package: PASS: $(basename "$deb") ($(wc -l <<<"$contents") entries)"
