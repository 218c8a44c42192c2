#!/usr/bin/env python3
"""Screenshots of the ways to play: real windows on one X display, each pinned to a loopback
address of its own, driven through `loteria --commands`.

    scripts/pattern_screenshots.py BINARY OUTDIR [--prefix 127.0.59.]

Run it under a display of your own (for example `Xvfb :59 -screen 0 1920x1080x24 &` and
DISPLAY=:59). It writes solo-patterns.png (the solo screen's choices), game-pattern.png (a
line's game: the figure under the beans and a called card glowing), caller-check-pattern.png
(a board checked on a line), caller-next-round.png (the deck's end with the next round's
pattern), create-room-patterns.png and room-list-pattern.png into OUTDIR.
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from group_screenshots import Window, join, shots_into, to_room_list  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--prefix", default="127.0.59.", help="the windows' /24, as 127.A.B.")
    args = parser.parse_args()
    shot = shots_into(args.outdir, args.prefix)
    tmp = tempfile.mkdtemp(prefix="loteria-pattern-shots-")
    windows = []
    try:
        # Solo: a line, with the hint; some beans by hand, and a called card left to glow.
        solo = Window(args.binary, args.prefix + "2", os.path.join(tmp, "solo.json"), 11)
        windows.append(solo)
        solo.do("type nameInputField Ana")
        solo.do("press playButton")
        solo.do("press soloButton")
        solo.do("press patternChoice[1]")
        solo.do("press hintToggle")
        solo.do("wait 0.6")
        shot(solo, "solo-patterns.png")
        solo.do("press startSoloButton")
        solo.do("wait 1")
        shot(solo, "game-countdown-pattern.png")
        # Beans on every called card but the newest, which then glows.
        for _ in range(40):
            solo.do("wait 1")
            marked = [i for i in range(16)
                      if solo.dump(f"hintGlows[{i}]").get("enabled")]
            for i in marked:
                solo.do(f"press beansToggles[{i}]")
            beans = sum(solo.dump(f"beansToggles[{i}]").get("isOn") for i in range(16))
            if beans >= 3:
                break
        for _ in range(20):
            solo.do("wait 0.5")
            if any(solo.dump(f"hintGlows[{i}]").get("enabled") for i in range(16)):
                break
        solo.do("wait 0.3")
        shot(solo, "game-pattern.png")
        solo.close()
        windows.remove(solo)

        # The caller: a round on a line, a board checked, the deck's end.
        caller = Window(args.binary, args.prefix + "3", os.path.join(tmp, "caller.json"), 11)
        windows.append(caller)
        caller.do("type nameInputField Ana")
        caller.do("press playButton")
        caller.do("press soloButton")
        caller.do("press patternChoice[1]")
        caller.do("press soloBackButton")
        caller.do("press callerButton")
        caller.do("wait 1")
        shot(caller, "caller-pattern-banner.png")
        # As fast as it calls (the button goes out at the fastest pace).
        while caller.dump("callerFasterButton").get("interactable"):
            caller.do("press callerFasterButton")
        caller.do("wait 60")
        caller.do("press callerCheckButton")
        caller.do("type checkBoardNumber 3")
        caller.do("press checkBoardButton")
        caller.do("wait 0.5")
        shot(caller, "caller-check-pattern.png")
        caller.do("press checkCloseButton")
        caller.wait_for(lambda: caller.dump("caller")["deckEnd"], 400)
        caller.do("press callerPatternChoice[6]")
        caller.do("wait 0.6")
        shot(caller, "caller-next-round.png")
        caller.close()
        windows.remove(caller)

        # A room of corners, quick: the create-room screen and the room list.
        host = Window(args.binary, args.prefix + "4", os.path.join(tmp, "ana.json"), 11)
        beto = Window(args.binary, args.prefix + "5", os.path.join(tmp, "beto.json"), 22)
        windows += [host, beto]
        to_room_list(host, "Ana")
        to_room_list(beto, "Beto")
        host.do("press createRoomOpenButton")
        host.do("type newRoomName Sala de Ana")
        host.do("press maxPlayerIncrementButton")
        host.do("press roomPatternChoice[2]")
        host.do("press roomQuickRoundToggle")
        host.do("wait 0.6")
        shot(host, "create-room-patterns.png")
        host.do("press createRoomButton")
        join(beto, "Sala de Ana")
        beto.do("wait 0.6")
        shot(beto, "room-list-pattern.png")
    finally:
        for w in windows:
            w.close()


if __name__ == "__main__":
    main()
