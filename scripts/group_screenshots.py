#!/usr/bin/env python3
"""Screenshots of group play: three real windows on one X display, each pinned to a loopback
address of its own, play the lobby and the start of a game through `loteria --commands`.

    scripts/group_screenshots.py BINARY OUTDIR [--prefix 127.0.58.] [--cards 6]

Run it under a display of your own (for example `Xvfb :58 -screen 0 1920x1080x24 &` and
DISPLAY=:58). It writes room-list.png, create-room.png, host-wait-room.png,
client-wait-room.png, group-game.png, room-list-rejoin.png (Beto's game started again after
it died) and group-game-back.png (his seat taken back) into OUTDIR. Every window stays on its loopback address.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Window:
    """A game window pinned to its loopback address; `extra` goes on its command line."""

    def __init__(self, binary, ip, prefs, seed, extra=()):
        self.ip = ip
        env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"),
                   LOTERIA_LOOPBACK_ONLY="1")
        self.proc = subprocess.Popen(
            [binary, "--commands", "--ip", ip, "--prefs", prefs, "--seed", str(seed), *extra],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, env=env)

    def do(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if not answer.startswith("ok"):
            raise RuntimeError(f"{self.ip}: {command} -> {answer}")
        return answer

    def dump(self, name):
        return json.loads(self.do("dump " + name)[3:])

    # Waits in game time, a quarter second a step, until `check` holds; `seconds` of wall time
    # is only a safety net for a window that stops answering in time.
    def wait_for(self, check, seconds=120):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if check():
                return True
            self.do("wait 0.25")
        return check()

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def shots_into(outdir, prefix):
    """The folder the shots go to, made, and the `shot(window, name)` that writes one there;
    refuses a prefix off loopback."""
    if not prefix.startswith("127."):
        raise SystemExit("the windows stay on loopback: the prefix must start with 127.")
    out = os.path.abspath(outdir)
    os.makedirs(out, exist_ok=True)
    return lambda w, name: w.do("screenshot " + os.path.join(out, name))


# Waits until the called card is up and has turned face up.
def card_up(w):
    w.wait_for(lambda: w.dump("cardPanel")["shown"])
    w.do("wait 0.8")


def to_room_list(w, name):
    w.do("type nameInputField " + name)
    w.do("press playButton")
    w.do("press friendsButton")


def join(w, room):
    row = []

    def listed():
        for r in w.dump("lobby")["roomList"]["rooms"]:
            if r["name"] == room and r.get("join") == "open":
                row[:] = [r["row"]]
                return True
        return False

    if not w.wait_for(listed):
        raise RuntimeError(f"{w.ip} never lists {room}")
    return row[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--prefix", default="127.0.58.", help="the windows' /24, as 127.A.B.")
    parser.add_argument("--cards", type=int, default=6, help="cards Beto plays before the last shot")
    args = parser.parse_args()
    binary, prefix = args.binary, args.prefix
    shot = shots_into(args.outdir, prefix)
    catalogue = json.load(open(os.path.join(ROOT, "assets", "catalogue.json")))
    tmp = tempfile.mkdtemp(prefix="loteria-shots-")
    windows = []
    try:
        host = Window(binary, prefix + "2", os.path.join(tmp, "ana.json"), 11)
        beto = Window(binary, prefix + "3", os.path.join(tmp, "beto.json"), 22)
        windows += [host, beto]
        to_room_list(host, "Ana")
        to_room_list(beto, "Beto")

        host.do("press createRoomOpenButton")
        host.do("type newRoomName Sala de Ana")
        host.do("press maxPlayerIncrementButton")
        host.do("press maxPlayerIncrementButton")
        host.do("slide multiPlayerSlider 1")
        host.do("wait 0.6")
        shot(host, "create-room.png")
        host.do("press createRoomButton")

        row = join(beto, "Sala de Ana")
        beto.do("wait 0.6")
        shot(beto, "room-list.png")
        beto.do(f"press roomJoinButton[{row}]")

        cata = Window(binary, prefix + "4", os.path.join(tmp, "cata.json"), 33)
        windows.append(cata)
        to_room_list(cata, "Cata")
        cata.do(f"press roomJoinButton[{join(cata, 'Sala de Ana')}]")
        cata.do("wait 0.5")
        cata.do("press waitRoomButton")

        three = lambda w: len(w.dump("lobby")["waitRoom"]["players"]) == 3
        ready = lambda w, n: sum(p["mark"] == "ready" for p in w.dump("lobby")["waitRoom"]["players"]) == n
        beto.wait_for(lambda: three(beto) and ready(beto, 2))
        beto.do("wait 0.6")
        shot(beto, "client-wait-room.png")
        beto.do("press waitRoomButton")
        host.wait_for(lambda: three(host) and ready(host, 3))
        host.do("wait 0.6")
        shot(host, "host-wait-room.png")

        host.do("press waitRoomButton")
        for w in windows:
            w.do("until GAMEPLAY 120")
        # Beto plays: a bean on every cell whose card has been called, then a shot while the
        # card panel is up.
        title = beto.dump("boardTitle")["text"]
        board = catalogue["boards"][int(title.split()[-1]) - 1]["ids"]
        called = set()
        beaned = set()
        for _ in range(args.cards):
            beto.wait_for(lambda: beto.dump("cardPanel")["shown"]
                          and beto.dump("card").get("sprite") not in called)
            called.add(beto.dump("card").get("sprite"))
            for cell, number in enumerate(board):
                if f"card:{number}" in called and cell not in beaned:
                    beto.do(f"press beansToggles[{cell}]")
                    beaned.add(cell)
            beto.wait_for(lambda: not beto.dump("cardPanel")["shown"])
        beto.wait_for(lambda: beto.dump("cardPanel")["shown"])
        beto.do("wait 0.8")
        shot(beto, "group-game.png")

        # Beto's game dies and starts again on a new address: the room list offers his seat
        # back, and Volver puts him in the game with his board and beans.
        beto.proc.kill()
        beto.proc.wait()
        windows.remove(beto)
        beto = Window(binary, prefix + "5", os.path.join(tmp, "beto.json"), 22)
        windows.append(beto)
        to_room_list(beto, "Beto")
        back = []

        def offered():
            for r in beto.dump("lobby")["roomList"]["rooms"]:
                if r["name"] == "Sala de Ana" and r.get("rejoin"):
                    back[:] = [r["row"]]
                    return True
            return False

        if not beto.wait_for(offered):
            raise RuntimeError("the room list never offers Beto his seat back")
        beto.do("wait 0.6")
        shot(beto, "room-list-rejoin.png")
        beto.do(f"press roomRejoinButton[{back[0]}]")
        beto.do("until GAMEPLAY 60")
        beto.wait_for(lambda: beto.dump("cardPanel")["shown"])
        beto.do("wait 0.8")
        shot(beto, "group-game-back.png")
    finally:
        for w in windows:
            w.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
