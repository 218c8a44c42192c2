#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run, and only those that are
# missing. Prints nothing and changes nothing when everything is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # window, text, pictures, sound
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libx11-dev
  # data, messages, the caller's voice
  nlohmann-json3-dev liboscpack-dev liblo-dev libespeak-ng-dev espeak-ng-data
  # the web table's server: Boost.Beast and Asio, header-only (1.74's Asio fails with g++ 12 in
  # C++20)
  libboost1.81-dev
  # fonts
  fonts-noto-color-emoji fonts-dejavu-core
  # the printable boards (cairo's PDF surface, librsvg for the SVG art)
  libcairo2-dev librsvg2-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # fuzzing: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
  # the window smoke test and message tools; python3 plays three windows of group play;
  # xprop reads the window's icon
  xvfb xauth liblo-tools python3 x11-utils
  # the web table's page tried in a real browser (tests/web/; node and npm below)
  chromium
  # a printed page read back in the tests
  poppler-utils
  # the web table's QR code, and reading it back from a screenshot in the tests
  libqrencode-dev zbar-tools
  # msgfmt --check of the translations (scripts/i18n.py)
  gettext
  # the network test bed (scripts/lan.sh): namespaces, loss, delay and jitter
  iproute2 nftables vde2
  # the Debian package (dpkg-shlibdeps) and the checks of its menu entry, AppStream file and
  # manual page
  dpkg-dev file desktop-file-utils appstream man-db
)

# Node's test runner and npm (playwright-core from package-lock.json, with npm ci): Debian's,
# unless the machine has a node and an npm already (a node from elsewhere carries its own npm,
# which Debian's npm package would fight).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: these packages are missing: ${missing[*]}" >&2
  echo "install-deps: installing them needs root, and sudo is not available." >&2
  echo "install-deps: run this script as root, or install them yourself with apt-get." >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
