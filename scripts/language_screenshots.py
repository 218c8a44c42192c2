#!/usr/bin/env python3
"""Screenshots of the game in English beside its Spanish: real windows on one X display, each
pinned to a loopback address of its own, played through `loteria --commands --lang`.

    scripts/language_screenshots.py BINARY OUTDIR [--prefix 127.0.59.]

Run it under a display of your own (for example `xvfb-run -a -s "-screen 0 1920x1080x24"`).
It writes main-menu-en.png, main-menu-es.png, game-screen-en.png, caller-en.png,
group-game-en.png and group-game-es.png (an English host and a Spanish player at one table),
and printed-boards-en.png (the first page of the boards printed in English, with pdftoppm).
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from group_screenshots import Window, card_up, join, shots_into, to_room_list  # noqa: E402


def LanguageWindow(binary, ip, prefs, seed, lang):
    return Window(binary, ip, prefs, seed, ("--lang", lang))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--prefix", default="127.0.59.", help="the windows' /24, as 127.A.B.")
    args = parser.parse_args()
    shot = shots_into(args.outdir, args.prefix)
    out = os.path.abspath(args.outdir)
    tmp = tempfile.mkdtemp(prefix="loteria-lang-shots-")
    windows = []
    try:
        for lang in ("en", "es"):
            w = LanguageWindow(args.binary, args.prefix + "2", os.path.join(tmp, lang + ".json"),
                               7, lang)
            windows.append(w)
            w.do("type nameInputField Ann")
            w.do("wait 1")
            shot(w, f"main-menu-{lang}.png")
            w.close()
            windows.remove(w)

        solo = LanguageWindow(args.binary, args.prefix + "2", os.path.join(tmp, "solo.json"), 7, "en")
        windows.append(solo)
        solo.do("type nameInputField Ann")
        solo.do("press playButton")
        solo.do("press soloButton")
        solo.do("press soloVersesToggle")
        solo.do("press startSoloButton")
        solo.do("until GAMEPLAY 10")
        solo.do("wait 8")
        card_up(solo)
        shot(solo, "game-screen-en.png")
        solo.close()
        windows.remove(solo)

        caller = LanguageWindow(args.binary, args.prefix + "2", os.path.join(tmp, "caller.json"), 7, "en")
        windows.append(caller)
        caller.do("type nameInputField Ann")
        caller.do("press playButton")
        caller.do("press callerButton")
        caller.do("press callerVersesToggle")
        caller.do("wait 13")
        caller.do("press callerPauseButton")
        caller.do("wait 1")
        shot(caller, "caller-en.png")
        caller.close()
        windows.remove(caller)

        host = LanguageWindow(args.binary, args.prefix + "2", os.path.join(tmp, "ana.json"), 11, "en")
        player = LanguageWindow(args.binary, args.prefix + "3", os.path.join(tmp, "beto.json"), 22, "es")
        windows += [host, player]
        to_room_list(host, "Ann")
        to_room_list(player, "Beto")
        host.do("press createRoomOpenButton")
        host.do("type newRoomName Ann's table")
        host.do("press createRoomButton")
        player.do(f"press roomJoinButton[{join(player, 'Ann' + chr(39) + 's table')}]")
        player.do("wait 0.5")
        player.do("press waitRoomButton")
        host.wait_for(lambda: all(p["mark"] == "ready" for p in host.dump("lobby")["waitRoom"]["players"])
                      and len(host.dump("lobby")["waitRoom"]["players"]) == 2)
        host.do("press waitRoomButton")
        for w in (host, player):
            w.do("until GAMEPLAY 60")
        host.do("wait 8")
        card_up(host)
        card_up(player)
        shot(host, "group-game-en.png")
        shot(player, "group-game-es.png")
    finally:
        for w in windows:
            w.close()

    pdf = os.path.join(tmp, "boards.pdf")
    env = dict(os.environ, LOTERIA_LOOPBACK_ONLY="1")
    subprocess.run([args.binary, "--print-boards", pdf, "--lang", "en"], check=True, env=env)
    subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", "-f", "1", "-l", "1", pdf,
                    os.path.join(out, "printed-boards-en")], check=True)


if __name__ == "__main__":
    main()
