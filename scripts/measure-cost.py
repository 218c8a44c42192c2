#!/usr/bin/env python3
"""What the game costs at rest, while it animates and over a whole game, in the real window.

Run from the repository root after building (cmake --preset default && cmake --build --preset
default):

    python3 scripts/measure-cost.py [--binary build/default/loteria] [--seconds 8] [--runs 3]

Everything runs on virtual displays of its own (Xvfb) with no sound card (SDL_AUDIODRIVER=dummy)
and LIBGL_ALWAYS_SOFTWARE=1, the game pinned to a loopback address (--ip 127.x.y.2) with
LOTERIA_LOOPBACK_ONLY=1, as the tests run it. Beside the game, in the same run, a bare SDL
program opens its window and renderer the way the game does (SDL's software renderer with
SDL_FRAMEBUFFER_ACCELERATION=0 when the game picks that renderer) and does the least each
figure needs: one frame and out, a window waiting for events, a clear and present every 1/60 s.

Each figure is taken --runs times (3 or more) and printed as min and median:

  - exec to the first frame on screen, game and bare program alternating, each started on an
    idle display (half a second after the one before ended: a program started while the X
    server still takes down the last one's window waits for it, which is neither's cost);
  - the CPU of a still screen (a solo game held by its exit menu), the game's and the X
    server's, against the bare program waiting for events; and of the caller screen ("Cantar
    para la mesa") calling, and paused;
  - the CPU of the main menu with its sun, against the bare program redrawing every 1/60 s;
  - the CPU while a solo game calls its cards (the fastest caller);
  - a datagram's way from its sending to its handler in a window at rest: a room query
    (/server/query) sent from another loopback address to the still screen, timed to the
    game's answer (/client/server/on), which its handler sends;
  - the frames drawn while cards are called (from the game's --frame-log), median and p95,
    apart from the frames that presented nothing, against the bare program's clear and present;
  - VmHWM after a whole solo game (every card called, nothing claimed), and how much resident
    memory grows a card from the fifth card to the last; these games run side by side, each on
    a display of its own, since they take some minutes and only their memory is read.

Each goal is checked against the median. Uses the standard library only; a C++ compiler and
pkg-config build the bare program in a temporary directory. The exit status is 1 when a goal
is missed.
"""

import argparse
import json
import os
import random
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

CARDS = 54
FASTEST_PACE = 4.0   # seconds between cards at the fastest setting
COUNTDOWN = 3.0

BARE_PROGRAM = r"""
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
// A window and renderer opened as the game opens its own, then the least a figure needs:
//   first           one frame cleared and presented, then out
//   idle SECONDS    one frame, then waiting for events
//   redraw SECONDS  a clear and present every 1/60 s; prints the median and p95 of each
//                   clear-and-present in ms
// --software: SDL's software renderer, with SDL_FRAMEBUFFER_ACCELERATION=0, as the game picks
// it on a display without a graphics card.
int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "first";
  const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
  const bool software = argc > 3 && std::strcmp(argv[3], "--software") == 0;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                   960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w == nullptr) return 1;
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* r = SDL_CreateRenderer(
      w, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (r == nullptr) return 1;
  SDL_SetRenderDrawColor(r, 22, 8, 28, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::fprintf(stderr, "first frame on screen\n");
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 end = SDL_GetPerformanceCounter() + static_cast<Uint64>(seconds * freq);
  std::vector<double> ms;
  if (std::strcmp(mode, "idle") == 0) {
    while (SDL_GetPerformanceCounter() < end) {
      SDL_Event e;
      const Uint64 left = end - std::min(end, SDL_GetPerformanceCounter());
      SDL_WaitEventTimeout(&e, static_cast<int>(left * 1000 / freq) + 1);
    }
  } else if (std::strcmp(mode, "redraw") == 0) {
    Uint64 next = SDL_GetPerformanceCounter();
    while (SDL_GetPerformanceCounter() < end) {
      SDL_Event e;
      while (SDL_PollEvent(&e) != 0) {
      }
      const Uint64 began = SDL_GetPerformanceCounter();
      SDL_SetRenderDrawColor(r, 22, 8, static_cast<Uint8>(28 + ms.size() % 2), 255);
      SDL_RenderClear(r);
      SDL_RenderPresent(r);
      ms.push_back(static_cast<double>(SDL_GetPerformanceCounter() - began) * 1000.0 / freq);
      next += freq / 60;
      const Uint64 now = SDL_GetPerformanceCounter();
      if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
      std::printf("%f %f\n", ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]);
    }
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
"""


def cpu_seconds(pid):
    """CPU time of a process's live threads, to the nanosecond (the scheduler's own count)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def status_mb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024
    return float("nan")


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))] if values else float("nan")


class Display:
    """A virtual X display of our own: -displayfd picks a free number and says when it is up."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "720x1280x24"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    sys.exit("measure-cost: Xvfb could not start")
                number += chunk
        self.name = ":" + number.decode().strip()

    def cpu(self):
        return cpu_seconds(self.proc.pid)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class CpuMeter:
    """Percent of one core that a process, and the X server beside it, use from here on."""

    def __init__(self, pid, display):
        self.pid, self.display = pid, display
        self.cpu, self.x, self.wall = cpu_seconds(pid), display.cpu(), time.monotonic()

    def read(self):
        wall = time.monotonic() - self.wall
        return (100 * (cpu_seconds(self.pid) - self.cpu) / wall,
                100 * (self.display.cpu() - self.x) / wall)


class Game:
    """The game in its window, played through --commands."""

    def __init__(self, binary, env, prefs, address, frame_log=None):
        args = [binary, "--commands", "--ip", address, "--prefs", prefs, "--seed", "7"]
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

    def ask(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def answer(self, command):
        answer = self.proc.stdout.readline().strip()
        if not answer.startswith("ok"):
            raise RuntimeError("%s: %s\n%s" % (command, answer, "\n".join(self.log[-10:])))
        return answer

    def send(self, command):
        self.ask(command)
        return self.answer(command)

    def start_solo(self, fastest=True):
        for command in ("type nameInputField Ana", "press playButton", "wait 1", "press soloButton",
                        "wait 1"):
            self.send(command)
        if fastest:
            self.send("slide singlePlayerSlider 2")
        self.send("press startSoloButton")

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


# Between two programs timed to their first frame: the X server is done with the one before.
SETTLE_SECONDS = 0.5


def first_frame_ms(args, env):
    """Exec to the first frame on screen, and to the first frame with all of the art (the game
    may show its backdrop first while the art renders; a program that does not says only one)."""
    time.sleep(SETTLE_SECONDS)
    started = time.monotonic()
    proc = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    ms = full = None
    for line in proc.stderr:
        if "first frame on screen" in line and ms is None:
            ms = (time.monotonic() - started) * 1000
            if "backdrop" not in line:
                full = ms
                break
        elif "first full frame" in line:
            full = (time.monotonic() - started) * 1000
            break
    try:
        proc.stdin.close()
    except OSError:
        pass
    proc.stderr.close()
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if ms is None or full is None:
        raise RuntimeError("no first frame from %s" % args[0])
    return ms, full


def osc_string(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


def room_query(server, client):
    record = {"client": client, "server": server, "clientName": "probe", "serverName": "",
              "maxPlayers": 0, "difficulty": 0, "usedSeats": 0, "playSet": 0, "playedCards": []}
    return osc_string("/server/query") + osc_string(",s") + osc_string(json.dumps(record))


def datagram_ms(game_address, probe_address, count):
    """Times room queries to the game's answers, spread over a few seconds at random."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind((probe_address, 7000))
    probe.settimeout(1.0)
    times = []
    try:
        for _ in range(count):
            time.sleep(random.uniform(0.15, 0.3))
            sent = time.monotonic()
            probe.sendto(room_query(game_address, probe_address), (game_address, 7000))
            try:
                while True:
                    data, _ = probe.recvfrom(65536)
                    if data.startswith(osc_string("/client/server/on")):
                        times.append((time.monotonic() - sent) * 1000)
                        break
            except socket.timeout:
                times.append(float("inf"))
    finally:
        probe.close()
    return times


def bare(bare_binary, mode, seconds, software, env, display):
    """Runs the bare program in a mode; returns its CPU, the X server's, its VmHWM, its output."""
    args = [bare_binary, mode, "%g" % seconds] + (["--software"] if software else [])
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    for line in proc.stderr:
        if "first frame on screen" in line:
            break
    meter = CpuMeter(proc.pid, display)
    time.sleep(seconds * 0.9)
    cpu, xcpu = meter.read()
    hwm = status_mb(proc.pid, "VmHWM")
    out, _ = proc.communicate(timeout=seconds + 20)
    return cpu, xcpu, hwm, out


def calling_frames(frame_log, since, until):
    drawn, empty = [], 0
    with open(frame_log) as f:
        for line in f:
            t, ms, redrawn = line.split()
            if since <= float(t) <= until:
                if int(redrawn) > 0:
                    drawn.append(float(ms))
                else:
                    empty += 1
    return drawn, empty


def session(binary, env, display, work, address, probe_address, seconds, index):
    """One game: the main menu, a solo game calling its cards, then held by its exit menu."""
    frame_log = os.path.join(work, "frames%d.txt" % index)
    game = Game(binary, env, os.path.join(work, "session%d.json" % index), address, frame_log)
    try:
        if not game.seen_first.wait(30):
            raise RuntimeError("the game showed no frame:\n" + "\n".join(game.log))
        out = {"renderer": next((l for l in game.log if l.startswith("window: drawing with")), "?")}
        game.send("wait 3")  # the art is painted while the menu is idle
        meter = CpuMeter(game.proc.pid, display)
        game.send("wait %g" % seconds)
        out["menu"] = meter.read()

        game.start_solo()
        game.send("wait %g" % (COUNTDOWN + 0.5))
        since = float(json.loads(game.send("dump")[3:] or "{}").get("time", 0) or 0)
        meter = CpuMeter(game.proc.pid, display)
        game.send("wait %g" % (3 * FASTEST_PACE))
        out["calling"] = meter.read()
        until = float(json.loads(game.send("dump")[3:] or "{}").get("time", 0) or 0)

        game.send("press exitButton")
        game.send("wait 2")  # the exit menu comes in; the caller holds at its next step
        meter = CpuMeter(game.proc.pid, display)
        game.send("wait %g" % seconds)
        out["still"] = meter.read()

        game.ask("wait 30")  # frames go on while the queries come
        out["datagram"] = datagram_ms(address, probe_address, 15)
        game.answer("wait 30")

        # The table's caller: calling (a card every 5.5 s, each flipping up), then paused.
        for command in ("press exitLeaveButton", "wait 1", "press playButton", "wait 1",
                        "press callerButton", "wait 4"):
            game.send(command)
        meter = CpuMeter(game.proc.pid, display)
        game.send("wait %g" % seconds)
        out["caller"] = meter.read()
        game.send("press callerPauseButton")
        game.send("wait 1")
        meter = CpuMeter(game.proc.pid, display)
        game.send("wait %g" % seconds)
        out["callerPaused"] = meter.read()
    finally:
        game.close()
    out["frames"] = calling_frames(frame_log, since, until) if until > since else ([], 0)
    return out


def whole_game(binary, env, work, address, index, results):
    """A solo game at the fastest pace, every card called and nothing claimed."""
    display = Display()
    try:
        game = Game(binary, dict(env, DISPLAY=display.name),
                    os.path.join(work, "whole%d.json" % index), address)
        try:
            if not game.seen_first.wait(30):
                raise RuntimeError("the game showed no frame:\n" + "\n".join(game.log))
            game.send("wait 2")
            game.start_solo()
            game.send("wait %g" % (COUNTDOWN + FASTEST_PACE / 2))
            rss = []
            for _ in range(CARDS):
                rss.append(status_mb(game.proc.pid, "VmRSS"))
                game.send("wait %g" % FASTEST_PACE)
            game.send("wait 3")
            results[index] = (status_mb(game.proc.pid, "VmHWM"), rss)
        finally:
            game.close()
    finally:
        display.close()


def row(name, game, bare_value, goal, ok):
    mark = "" if ok is None else ("ok" if ok else "MISSED")
    print("| %s | %s | %s | %s | %s |" % (name, game, bare_value, goal, mark))


def spread(values, fmt):
    return (fmt + " / " + fmt) % (min(values), statistics.median(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default="build/default/loteria")
    parser.add_argument("--seconds", type=float, default=8, help="length of each CPU window")
    parser.add_argument("--runs", type=int, default=3, help="times each figure is taken (3 or more)")
    parser.add_argument("--no-whole-game", action="store_true",
                        help="leave out the whole games (some minutes) and their memory")
    opts = parser.parse_args()
    runs = max(3, opts.runs)
    binary = os.path.abspath(opts.binary)
    if not os.access(binary, os.X_OK):
        sys.exit("measure-cost: no game at %s (build it first)" % binary)
    for tool in ("Xvfb", "c++", "pkg-config"):
        if shutil.which(tool) is None:
            sys.exit("measure-cost: %s is needed" % tool)

    work = tempfile.mkdtemp(prefix="loteria-cost-")
    # A loopback /24 of this run's own: the game on .2, the probe on .3, the whole games above.
    net = "127.%d.%d." % (100 + os.getpid() % 100, (os.getpid() // 100) % 250)
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy",
               XDG_CONFIG_HOME=work, LOTERIA_LOOPBACK_ONLY="1")
    env.pop("SDL_RENDER_DRIVER", None)
    display = Display()
    env["DISPLAY"] = display.name
    missed = False
    try:
        bare_binary = os.path.join(work, "bare")
        flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "sdl2"], text=True).split()
        with open(bare_binary + ".cpp", "w") as f:
            f.write(BARE_PROGRAM)
        subprocess.check_call(["c++", "-O2", bare_binary + ".cpp", "-o", bare_binary] + flags)

        wholes = {}
        threads = []
        if not opts.no_whole_game:
            for i in range(runs):
                t = threading.Thread(target=whole_game,
                                     args=(binary, env, work, net + str(10 + i), i, wholes))
                t.start()
                threads.append(t)

        sessions = [session(binary, env, display, work, net + "2", net + "3", opts.seconds, i)
                    for i in range(runs)]
        renderer = sessions[0]["renderer"]
        software = "software" in renderer
        game_first, game_full, bare_first = [], [], []
        for i in range(runs):
            bare_first.append(first_frame_ms(
                [bare_binary, "first", "0"] + (["--software"] if software else []), env)[0])
            first, full = first_frame_ms([binary, "--commands", "--ip", net + "2", "--prefs",
                                          os.path.join(work, "first%d.json" % i)], env)
            game_first.append(first)
            game_full.append(full)
        idle = [bare(bare_binary, "idle", opts.seconds, software, env, display) for _ in range(runs)]
        redraw = [bare(bare_binary, "redraw", opts.seconds, software, env, display)
                  for _ in range(runs)]
        for t in threads:
            t.join()

        print("loteria cost: Xvfb, SDL_AUDIODRIVER=dummy, %d runs of each figure, min / median" % runs)
        print(renderer)
        print("bare program: %s" % ("SDL's software renderer, SDL_FRAMEBUFFER_ACCELERATION=0"
                                    if software else "an accelerated renderer with vsync"))
        print()
        print("| figure | game | bare SDL program | goal (median) | |")
        print("|---|---|---|---|---|")

        def check(ok):
            nonlocal missed
            missed |= not ok
            return ok

        g, b = statistics.median(game_first), statistics.median(bare_first)
        row("exec to first frame", spread(game_first, "%.0f") + " ms (all the art: " +
            spread(game_full, "%.0f") + " ms)", spread(bare_first, "%.0f") + " ms",
            "at most 1.5x the bare program (x%.2f)" % (g / b), check(g <= 1.5 * b))

        def cpu(runs_of, key):
            """A CPU figure of its runs, the X server's beside it, and the median of the game's."""
            game = [r[key][0] for r in runs_of]
            x = [r[key][1] for r in runs_of]
            return (spread(game, "%.2f") + " % (X server " + spread(x, "%.2f") + " %)",
                    statistics.median(game))

        bare_idle = cpu([{"cpu": i} for i in idle], "cpu")[0]
        bare_redraw = cpu([{"cpu": r} for r in redraw], "cpu")[0]
        text, median = cpu(sessions, "still")
        row("CPU on a still screen (a solo game held by its exit menu)", text,
            bare_idle + " waiting for events", "at most 0.3 %", check(median <= 0.3))
        text, median = cpu(sessions, "menu")
        row("CPU on the main menu with its sun", text, bare_redraw + " redrawing every 1/60 s",
            "at most 1.5 %", check(median <= 1.5))
        text, median = cpu(sessions, "calling")
        row("CPU during a solo game while cards are called", text, "", "at most 1.0 %",
            check(median <= 1.0))
        text, median = cpu(sessions, "caller")
        row("CPU on the caller screen calling, a card every 5.5 s", text, "", "at most 10 %",
            check(median <= 10))
        text, median = cpu(sessions, "callerPaused")
        row("CPU on the caller screen paused", text, "", "under 1 %", check(median < 1))

        medians = [statistics.median(s["datagram"]) for s in sessions]
        every = [ms for s in sessions for ms in s["datagram"]]
        row("a datagram to its handler in a window at rest (%d queries a run)"
            % len(sessions[0]["datagram"]),
            "median " + spread(medians, "%.2f") + " ms, slowest %.2f ms" % max(every), "",
            "median at most 3 ms", check(statistics.median(medians) <= 3))

        frame_medians = [statistics.median(s["frames"][0]) if s["frames"][0] else float("nan")
                         for s in sessions]
        frame_p95 = [percentile(s["frames"][0], 95) for s in sessions]
        drawn = sum(len(s["frames"][0]) for s in sessions)
        empty = sum(s["frames"][1] for s in sessions)
        bare_frames = [tuple(map(float, r[3].split())) for r in redraw if r[3].strip()]
        row("frame while a card animates (%d frames drawn, %d presented nothing)" % (drawn, empty),
            "median " + spread(frame_medians, "%.2f") + " ms, p95 " + spread(frame_p95, "%.2f") + " ms",
            "clear and present: median " + spread([f[0] for f in bare_frames], "%.2f") +
            " ms, p95 " + spread([f[1] for f in bare_frames], "%.2f") + " ms",
            "median at most 1.0 ms", check(statistics.median(frame_medians) <= 1.0))

        if wholes:
            hwm = [w[0] for w in wholes.values()]
            growth = []
            for _, rss in wholes.values():
                tail = rss[4:]
                growth.append((tail[-1] - tail[0]) / max(1, len(tail) - 1))
            row("resident memory after a whole solo game (%d cards)" % CARDS,
                "VmHWM " + spread(hwm, "%.0f") + " MB, growing " + spread(growth, "%.3f") +
                " MB a card", "VmHWM " + spread([i[2] for i in idle], "%.0f") + " MB",
                "at most 45 MB, flat over a whole game",
                check(statistics.median(hwm) <= 45 and statistics.median(growth) < 0.05))
        elif not opts.no_whole_game:
            print("the whole games did not finish")
            missed = True
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
