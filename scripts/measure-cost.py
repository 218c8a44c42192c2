#!/usr/bin/env python3
"""What the game costs at rest and while it animates, in the real window.

Run from the repository root after building (cmake --preset default && cmake --build --preset
default):

    python3 scripts/measure-cost.py [--binary build/default/loteria] [--before OLD_BINARY]
                                    [--seconds 10] [--runs 3]

Everything runs on a virtual display of its own (Xvfb) with software OpenGL (Mesa's llvmpipe,
LIBGL_ALWAYS_SOFTWARE=1) and no sound card (SDL_AUDIODRIVER=dummy), the game pinned to a
loopback address (LOTERIA_LOOPBACK_ONLY=1). In one run, side by side (with --before, an older
build beside this one), each figure the minimum and median of --runs runs taken in turn:

  - the CPU the idle main menu takes, with its spinning sun, over --seconds;
  - the CPU of a screen where nothing moves (a solo game held by its exit menu), against a
    bare SDL window sleeping in SDL_WaitEventTimeout, and of the caller screen ("Cantar para
    la mesa") paused, and calling (an older build without it shows none);
  - the median and slowest frame drawn while a card is called (draw and present, from the
    game's --frame-log);
  - the time to the first frame on screen, against a bare SDL window and renderer opened the
    same way;
  - the resident memory of a solo game.

With --gl the game is made to draw with software OpenGL (SDL_RENDER_DRIVER=opengl) instead of
the software renderer it picks by itself there, to compare the two.

Each figure is printed with its target. Uses the standard library only; a C++ compiler and
pkg-config build the bare window program in a temporary directory.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")

BARE_WINDOW = r"""
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
// A window and renderer opened as the game opens its own, one frame cleared and presented;
// then, given a number of seconds, it sleeps that long waiting for events, as an idle program.
int main(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                   960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r =
      SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (w == nullptr || r == nullptr) return 1;
  SDL_SetRenderDrawColor(r, 22, 8, 28, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::fprintf(stderr, "first frame on screen\n");
  const Uint32 idle = argc > 1 ? static_cast<Uint32>(std::atof(argv[1]) * 1000) : 200;
  const Uint32 until = SDL_GetTicks() + idle;
  while (SDL_GetTicks() < until) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
    }
    SDL_WaitEventTimeout(nullptr, 50);
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
"""


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def free_display():
    for n in range(90, 140):
        if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return n
    sys.exit("measure-cost: no free X display number between :90 and :139")


class Game:
    """The game in its window, played through --commands."""

    def __init__(self, binary, env, workdir, address, frame_log=None):
        args = [binary, "--commands", "--ip", address, "--prefs", os.path.join(workdir, "prefs.json"),
                "--seed", "7"]
        if frame_log:
            args += ["--frame-log", frame_log]
        self.started = time.monotonic()
        self.first_frame = None
        self.proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.log = []
        self.seen_first = threading.Event()
        threading.Thread(target=self._read_log, daemon=True).start()

    def _read_log(self):
        for line in self.proc.stderr:
            self.log.append(line.rstrip("\n"))
            if "first frame on screen" in line and self.first_frame is None:
                self.first_frame = time.monotonic()
                self.seen_first.set()

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if not answer.startswith("ok"):
            raise RuntimeError("%s: %s\n%s" % (command, answer, "\n".join(self.log[-10:])))
        return answer

    def cpu_over(self, seconds):
        """Percent of one core used while the game runs `seconds` of its time."""
        before, wall = cpu_seconds(self.proc.pid), time.monotonic()
        self.send("wait %g" % seconds)
        return 100 * (cpu_seconds(self.proc.pid) - before) / (time.monotonic() - wall)

    def game_time(self):
        """The game clock now, reckoned from the first frame (game time starts with the scene)."""
        return time.monotonic() - self.started

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def first_frame_ms(args, env):
    started = time.monotonic()
    proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    ms = None
    for line in proc.stderr:
        if "first frame on screen" in line and ms is None:
            ms = (time.monotonic() - started) * 1000
            break
    try:
        proc.stdin.close()
    except (OSError, AttributeError):
        pass
    proc.stderr.close()
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    return ms


def measure_game(binary, env, work, address, seconds):
    """One run of the game: what it costs idle, still and animating, and its memory."""
    frame_log = os.path.join(work, "frames.txt")
    game = Game(binary, env, work, address, frame_log)
    try:
        if not game.seen_first.wait(30):
            raise RuntimeError("the game showed no frame:\n" + "\n".join(game.log))
        renderer = next((l for l in game.log if l.startswith("window: drawing with")), "?")
        game.send("wait 3")  # the cards are composed while the menu is idle
        menu_cpu = game.cpu_over(seconds)

        game.send("type nameInputField Ana")
        game.send("press playButton")
        game.send("wait 1")
        game.send("press soloButton")
        game.send("wait 1")
        game.send("press startSoloButton")
        calling_from = game.game_time()
        game.send("wait 12")  # the countdown, then two cards called
        calling_to = game.game_time()
        memory = resident_mb(game.proc.pid)
        game.send("press exitButton")
        game.send("wait 3")  # the caller stops at its next hold point
        still_cpu = game.cpu_over(seconds)

        # The table's caller: calling (a card every 5.5 s, each flipping up), then paused.
        caller_cpu = caller_still_cpu = float("nan")
        if "callerButton" in game.send("dump"):
            game.send("press exitLeaveButton")
            game.send("wait 1")
            game.send("press playButton")
            game.send("wait 1")
            game.send("press callerButton")
            game.send("wait 4")
            caller_cpu = game.cpu_over(seconds)
            game.send("press callerPauseButton")
            game.send("wait 1")
            caller_still_cpu = game.cpu_over(seconds)
    finally:
        game.close()

    frames = []
    with open(frame_log) as f:
        for line in f:
            t, ms, redrawn = line.split()
            if calling_from <= float(t) <= calling_to and int(redrawn) > 0:
                frames.append(float(ms))
    return renderer, {
        "menu": menu_cpu,
        "still": still_cpu,
        "caller_still": caller_still_cpu,
        "caller": caller_cpu,
        "frame": statistics.median(frames) if frames else float("nan"),
        "slowest": max(frames) if frames else float("nan"),
        "memory": memory,
    }


def bare_idle_cpu(bare, env, seconds):
    """Percent of one core the bare window takes sleeping in SDL_WaitEventTimeout."""
    proc = subprocess.Popen([bare, "%g" % seconds], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    for line in proc.stderr:
        if "first frame on screen" in line:
            break
    before, wall = cpu_seconds(proc.pid), time.monotonic()
    time.sleep(seconds * 0.8)
    used = cpu_seconds(proc.pid) - before
    elapsed = time.monotonic() - wall
    proc.stderr.close()
    proc.wait(timeout=seconds + 20)
    return 100 * used / elapsed


# The figures, their units and targets: (key, what, format, target text, check).
FIGURES = [
    ("menu", "idle main menu, spinning sun (CPU of one core)", "%.2f %%", "at most 10 %",
     lambda v: v <= 10),
    ("still", "nothing moves: solo game held by its exit menu", "%.2f %%", "under 1 %",
     lambda v: v < 1),
    ("caller_still", "nothing moves: the caller screen paused", "%.2f %%", "under 1 %",
     lambda v: v < 1),
    ("caller", "the caller screen calling, a card every 5.5 s", "%.2f %%", "at most 10 %",
     lambda v: v <= 10),
    ("frame", "frame while a card is called (median)", "%.2f ms", "under 8 ms", lambda v: v < 8),
    ("slowest", "  slowest of those frames", "%.2f ms", "", None),
    ("first", "first frame on screen", "%.0f ms", "within x1.5 of bare", None),
    ("memory", "resident memory in a solo game", "%.0f MB", "under 150 MB", lambda v: v < 150),
]


def min_median(values, form):
    measured = [v for v in values if v == v]  # NaN: not measured
    if not measured:
        return "none"
    return "%s / %s" % (form % min(measured), form % statistics.median(measured))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default="build/default/loteria")
    parser.add_argument("--before", help="an older build to measure side by side in the same run")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3, help="runs of each build (3 or more)")
    parser.add_argument("--gl", action="store_true",
                        help="make the game draw with software OpenGL rather than the software "
                             "renderer it picks when OpenGL is rasterized on the CPU")
    opts = parser.parse_args()
    builds = [("this build", os.path.abspath(opts.binary))]
    if opts.before:
        builds.insert(0, ("before", os.path.abspath(opts.before)))
    for _, binary in builds:
        if not os.access(binary, os.X_OK):
            sys.exit("measure-cost: no game at %s (build it first)" % binary)
    for tool in ("Xvfb", "c++", "pkg-config"):
        if shutil.which(tool) is None:
            sys.exit("measure-cost: %s is needed" % tool)
    runs = max(3, opts.runs)

    work = tempfile.mkdtemp(prefix="loteria-cost-")
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The game stays on its loopback address, whatever network this machine has.
    env = dict(os.environ, DISPLAY=":%d" % display, LIBGL_ALWAYS_SOFTWARE="1",
               SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=work, LOTERIA_LOOPBACK_ONLY="1")
    env.pop("SDL_RENDER_DRIVER", None)
    if opts.gl:
        env["SDL_RENDER_DRIVER"] = "opengl"
    address = "127.0.0.%d" % (2 + os.getpid() % 250)
    status = 0
    try:
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X%d" % display):
                break
            time.sleep(0.1)

        bare = os.path.join(work, "bare_window")
        cflags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "sdl2"], text=True).split()
        with open(bare + ".cpp", "w") as f:
            f.write(BARE_WINDOW)
        subprocess.check_call(["c++", "-O1", bare + ".cpp", "-o", bare] + cflags)

        # Every run takes each build and the bare window in turn, so that a busy moment of the
        # machine falls on all of them alike.
        figures = {name: {key: [] for key, *_ in FIGURES} for name, _ in builds}
        bare_first, bare_idle = [], []
        renderer = "?"
        for _ in range(runs):
            bare_first.append(first_frame_ms([bare], env))
            bare_idle.append(bare_idle_cpu(bare, env, opts.seconds))
            for name, binary in builds:
                figures[name]["first"].append(first_frame_ms(
                    [binary, "--commands", "--ip", address, "--prefs",
                     os.path.join(work, "first.json")], env))
                renderer, run = measure_game(binary, env, work, address, opts.seconds)
                for key, value in run.items():
                    figures[name][key].append(value)

        print("loteria cost, Xvfb :%d, LIBGL_ALWAYS_SOFTWARE=1, SDL_AUDIODRIVER=dummy; "
              "%d runs, min / median" % (display, runs))
        print(renderer)
        header = "%-50s" % "" + "".join("%-24s" % name for name, _ in builds) + "%-18s%s" % (
            "bare SDL window", "target")
        print(header)
        bare_of = {"first": min_median(bare_first, "%.0f ms"), "still": min_median(bare_idle, "%.2f %%")}
        for key, what, form, target, check in FIGURES:
            row = "%-50s" % what
            for name, _ in builds:
                row += "%-24s" % min_median(figures[name][key], form)
            row += "%-18s%s" % (bare_of.get(key, ""), target)
            now = figures[builds[-1][0]][key]
            if key == "first":
                ok = min(now) <= 1.5 * min(bare_first)
            else:
                ok = None if check is None else check(statistics.median(now))
            if ok is not None:
                row += "  " + ("ok" if ok else "MISSED")
                status |= 0 if ok else 1
            print(row)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
