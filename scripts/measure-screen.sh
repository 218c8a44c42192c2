#!/bin/sh
# Measures the game screen in a real window under Xvfb: the time from pressing Comenzar to the
# game screen's first frame, and the median and worst frame while a card is shown, with the
# renderer the window picks there (SDL's software renderer) and with Mesa's software GL. The
# game is pinned to a loopback address, as every run on this machine is.
#
#   scripts/measure-screen.sh [BUILD_DIR]      (default build/default)
set -eu
build=${1:-build/default}
for renderer in software gl; do
  xvfb-run -a -s "-screen 0 720x1280x24 -nolisten tcp" \
    "$build/bench/loteria_screen_bench" --ip 127.0.0.174 --frames 600 --renderer "$renderer"
done
