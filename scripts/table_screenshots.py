#!/usr/bin/env python3
"""Screenshots of what a table reads on the screens: real windows on one X display, each pinned
to a loopback address of its own, played through `loteria --commands`.

    scripts/table_screenshots.py BINARY OUTDIR [--prefix 127.0.61.] [--part all]

Run it under a display of your own of 1920x1080 (for example `Xvfb :61 -screen 0 1920x1080x24 &`
and DISPLAY=:61); the landscape shots are taken full screen on it. It writes into OUTDIR:
game-screen.png (a solo game: the count under the card, the bean tray, the hint gone),
caller.png, caller-paused.png, caller-record.png, caller-record-grid.png, caller-check.png,
caller-deck-end.png and caller-check-won.png (a board checked at the deck's end: a win),
caller-phones.png (the caller's table for phones: its address and QR code),
instructions-table.png, caller-landscape.png, record-landscape.png, game-landscape.png, and
from four windows of group play host-wait-room.png, group-game.png and group-pause.png.
--part picks one of solo, caller, phones, deck, landscape, group. Every window stays on loopback.
"""
import argparse
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from group_screenshots import ROOT, Window, card_up, join, shots_into, to_room_list  # noqa: E402

CATALOGUE = json.load(open(os.path.join(ROOT, "assets", "catalogue.json")))


def calls_of(w, n):
    """Waits for n calls of a solo or group game; the names called, from its record."""
    names = []

    def enough():
        w.do("press calledCardsButton")
        record = w.dump("record")
        w.do("press recordCloseButton")
        names[:] = record["order"]
        return len(names) >= n

    w.wait_for(enough)
    return names


def bean_called(w, called, beaned=None):
    """Puts a bean on every cell of the board in play whose card has been called; with a set
    `beaned`, only on the cells not in it yet, which it then holds (a game played on and on)."""
    board = int(w.dump("board")["sprite"].split(":")[1])
    for cell, card in enumerate(CATALOGUE["boards"][board]["ids"]):
        if CATALOGUE["cards"][card]["name"] in called and (beaned is None or cell not in beaned):
            w.do(f"press beansToggles[{cell}]")
            if beaned is not None:
                beaned.add(cell)


def solo(binary, tmp, ip, shot, extra=(), name="game-screen.png"):
    w = Window(binary, ip, os.path.join(tmp, "solo.json"), 7, extra)
    try:
        w.do("type nameInputField Ana")
        w.do("press playButton")
        w.do("press soloButton")
        w.do("press soloVersesToggle")
        w.do("press startSoloButton")
        w.do("until GAMEPLAY 10")
        called = calls_of(w, 5)
        bean_called(w, called)
        w.do("wait 1")
        card_up(w)
        shot(w, name)
    finally:
        w.close()


def to_caller(w):
    w.do("type nameInputField Ana")
    w.do("press playButton")
    w.do("press callerButton")


def phones(binary, tmp, ip, shot):
    """The caller's panel for phones: the table's address and its QR code (served on loopback)."""
    w = Window(binary, ip, os.path.join(tmp, "phones.json"), 7, ("--web-port", "17961"))
    try:
        to_caller(w)
        w.do("press callerPhonesButton")
        w.do("wait 0.5")
        shot(w, "caller-phones.png")
    finally:
        w.close()


def caller(binary, tmp, ip, shot):
    w = Window(binary, ip, os.path.join(tmp, "caller.json"), 7)
    try:
        to_caller(w)
        w.do("press callerVersesToggle")
        w.wait_for(lambda: w.dump("caller")["called"] >= 4)
        card_up(w)
        shot(w, "caller.png")
        w.do("press callerPauseButton")
        w.do("wait 0.5")
        shot(w, "caller-paused.png")
        w.do("press callerPauseButton")
        w.wait_for(lambda: w.dump("caller")["called"] >= 9)
        w.do("press callerRecordButton")
        w.do("wait 0.5")
        shot(w, "caller-record.png")
        w.do("press recordGridButton")
        w.do("wait 0.5")
        shot(w, "caller-record-grid.png")
        w.do("press recordCloseButton")
        w.do("press callerCheckButton")
        w.do("type checkBoardNumber 7")
        w.do("press checkBoardButton")
        w.do("wait 0.5")
        shot(w, "caller-check.png")
        w.do("press checkCloseButton")
        w.do("press callerExitButton")
        w.do("press callerEndButton")
        w.do("wait 1")
        w.do("press instructionsButton")
        for _ in range(4):
            w.do("wait 0.6")
            w.do("press nextInstructionsButton")
        w.do("wait 1")
        shot(w, "instructions-table.png")
    finally:
        w.close()


def deck(binary, tmp, ip, shot):
    """The caller at its fastest to the deck's end, then a check: every board wins."""
    w = Window(binary, ip, os.path.join(tmp, "deck.json"), 9)
    try:
        to_caller(w)
        for _ in range(2):
            w.do("press callerFasterButton")
        w.wait_for(lambda: w.dump("caller")["deckEnd"], 400)
        w.do("wait 0.6")
        shot(w, "caller-deck-end.png")
        w.do("press callerCheckButton")
        w.do("type checkBoardNumber 7")
        w.do("press checkBoardButton")
        w.do("wait 0.6")
        shot(w, "caller-check-won.png")
    finally:
        w.close()


def landscape(binary, tmp, ip, shot):
    w = Window(binary, ip, os.path.join(tmp, "wide.json"), 7, ["--fullscreen"])
    try:
        to_caller(w)
        w.do("press callerVersesToggle")
        w.wait_for(lambda: w.dump("caller")["called"] >= 6)
        card_up(w)
        shot(w, "caller-landscape.png")
        w.do("press callerRecordButton")
        w.do("wait 0.6")
        shot(w, "record-landscape.png")
        w.do("press recordCloseButton")
        w.do("press callerVersesToggle")
    finally:
        w.close()
    solo(binary, tmp, ip, shot, ["--fullscreen"], "game-landscape.png")


def group(binary, tmp, prefix, shot):
    names = ["Ana", "Beto", "Cata", "Dani"]
    windows = [Window(binary, prefix + str(2 + i), os.path.join(tmp, n + ".json"), 11 + i)
               for i, n in enumerate(names)]
    try:
        host, players = windows[0], windows[1:]
        for w, n in zip(windows, names):
            to_room_list(w, n)
        host.do("press createRoomOpenButton")
        host.do("type newRoomName Sala de Ana")
        host.do("press maxPlayerIncrementButton")
        host.do("press maxPlayerIncrementButton")
        host.do("press createRoomButton")
        for w in players:
            w.do(f"press roomJoinButton[{join(w, 'Sala de Ana')}]")
            w.do("wait 0.5")
            w.do("press waitRoomButton")
        ready = lambda w: sum(p["mark"] == "ready" for p in w.dump("lobby")["waitRoom"]["players"])
        host.wait_for(lambda: ready(host) == 4)
        host.do("wait 0.6")
        shot(host, "host-wait-room.png")
        host.do("press waitRoomButton")
        beto = players[0]
        beto.do("until GAMEPLAY 10")
        bean_called(beto, calls_of(beto, 6))
        beto.do("wait 1")
        card_up(beto)
        shot(beto, "group-game.png")
        beto.do("press exitButton")
        beto.do("wait 0.6")
        shot(beto, "group-pause.png")
    finally:
        for w in windows:
            w.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--prefix", default="127.0.61.", help="the windows' /24, as 127.A.B.")
    parser.add_argument("--part", default="all",
                        choices=["all", "solo", "caller", "phones", "deck", "landscape", "group"])
    args = parser.parse_args()
    shot = shots_into(args.outdir, args.prefix)
    tmp = tempfile.mkdtemp(prefix="loteria-table-shots-")
    parts = {
        "solo": lambda: solo(args.binary, tmp, args.prefix + "2", shot),
        "caller": lambda: caller(args.binary, tmp, args.prefix + "3", shot),
        "phones": lambda: phones(args.binary, tmp, args.prefix + "6", shot),
        "deck": lambda: deck(args.binary, tmp, args.prefix + "4", shot),
        "landscape": lambda: landscape(args.binary, tmp, args.prefix + "5", shot),
        "group": lambda: group(args.binary, tmp, args.prefix.rsplit(".", 2)[0] + ".62.", shot),
    }
    for name, run in parts.items():
        if args.part in ("all", name):
            run()


if __name__ == "__main__":
    main()
