#!/usr/bin/env python3
"""A whole table evening in real windows: Ana hosts a room of four (Beto, Cata and Dani join)
that plays three games of a line in a row at the fastest pace, with the score in the wait rooms;
Beto claims too early in the first game; Eva opens the room list during the second; the
evening ends with Ana leaving a fourth game, asked first, and the room closing on the others.

    scripts/evening.py BINARY OUTDIR [--prefix 127.0.64.]

Run it by hand under a display of your own (for example `Xvfb :64 -screen 0 1920x1080x24 &`
and DISPLAY=:64); every window is pinned to an address of the prefix's loopback /24. The beans
follow the cards each phone was called, and the claims come when the game shows ¡Lotería!, so
the winners come from the play. It writes evening-*.png into OUTDIR, prints what it checked,
and ends "ok" or "FAIL: ...".
"""
import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from group_screenshots import Window, join, shots_into, to_room_list  # noqa: E402
from table_screenshots import bean_called, calls_of  # noqa: E402

ROOM = "Sala de Ana"
NAMES = ["Ana", "Beto", "Cata", "Dani"]
LINE = 1      # roomPatternChoice[1]: Línea
FASTEST = 2   # the caller's pace slider at its fastest


class Failed(Exception):
    pass


def check(what, ok, seen=""):
    print(("  checked: " if ok else "  WRONG:   ") + what + (f" ({seen!r})" if seen else ""))
    if not ok:
        raise Failed(what + (f": saw {seen!r}" if seen else ""))


def text(w, name):
    return w.dump(name).get("text", "")


def shown(w, name):
    return bool(w.dump(name).get("shown"))


def told(w, name, says, what, take, settle=0.6):
    """Waits for the text `name` to show on `w`, takes its shot once it has settled and checks
    that it says `says`."""
    if not w.wait_for(lambda: shown(w, name), 30):
        raise Failed(f"{what}: {name} never shows on {w.ip}")
    w.do(f"wait {settle}")
    take()
    check(what, text(w, name) == says, text(w, name))


def apart(a, b):
    """Whether two rects [x, y, w, h] of one parent do not overlap."""
    return a[0] >= b[0] + b[2] or b[0] >= a[0] + a[2] or a[1] >= b[1] + b[3] or b[1] >= a[1] + a[3]


def verdict(w):
    return shown(w, "winPanel") or shown(w, "losePanel")


def open_room(host):
    host.do("press createRoomOpenButton")
    host.do("type newRoomName " + ROOM)
    host.do("press maxPlayerIncrementButton")
    host.do("press maxPlayerIncrementButton")
    host.do(f"slide multiPlayerSlider {FASTEST}")
    host.do(f"press roomPatternChoice[{LINE}]")
    host.do("press createRoomButton")


def ready_count(w):
    return sum(p["mark"] == "ready" for p in w.dump("lobby")["waitRoom"]["players"])


def everybody_ready(host, players):
    """Every player presses Estoy listo in its wait room; the host waits until all four are."""
    for w in players:
        if not w.wait_for(lambda: w.dump("lobby")["waitRoom"]["shown"], 30):
            raise Failed(f"{w.ip} is not in the wait room")
        w.do("press waitRoomButton")
    if not host.wait_for(lambda: ready_count(host) == len(NAMES), 30):
        raise Failed("the host never sees the four ready")
    host.do("wait 0.6")


def start(host, windows):
    host.do("press waitRoomButton")
    for w in windows:
        w.do("until GAMEPLAY 30")


def calls_now(w):
    """The cards called so far on this phone, from its record; none while the record's button
    is covered (the card coming up)."""
    try:
        return calls_of(w, 0)
    except RuntimeError:
        return None


def claim_too_early(beto):
    """Beans on the top row, called or not, and the claim once the game offers it."""
    for cell in range(4):
        beto.do(f"press beansToggles[{cell}]")
    beto.do("wait 0.1")
    check("four beans on a line bring up ¡Lotería!", shown(beto, "loteriaButton"))
    beto.do("press loteriaButton")


def play_to_a_winner(windows, out=(), seconds=400):
    """Every phone still in the game beans what it was called and claims when the game offers
    ¡Lotería!; the first to claim wins. Returns the winner once every phone shows its verdict."""
    playing = [w for w in windows if w not in out]
    beaned = {w: set() for w in playing}
    winner = None
    end = time.monotonic() + seconds
    while winner is None and time.monotonic() < end:
        # Each pass starts at the next phone, so that no seat is always the first to look.
        playing = playing[1:] + playing[:1]
        for w in playing:
            called = calls_now(w)
            if called is None:
                continue
            bean_called(w, called, beaned[w])
            w.do("wait 0.05")
            if shown(w, "loteriaButton"):
                w.do("press loteriaButton")
                winner = w
                break
        else:
            playing[0].do("wait 0.25")
    if winner is None:
        raise Failed("nobody got a line")
    for w in windows:
        if not w.wait_for(lambda: verdict(w), 30):
            raise Failed(f"{w.ip} shows no verdict")
    w = winner
    check(f"{NAMES[windows.index(w)]} wins on a good line", shown(w, "winPanel"))
    return winner


def check_losers(windows, winner):
    name = NAMES[windows.index(winner)]
    for w in windows:
        if w is winner:
            continue
        check(f"{NAMES[windows.index(w)]} sees who won", name in text(w, "winnerNameText"),
              text(w, "winnerNameText"))
        check(f"{NAMES[windows.index(w)]} sees the board that won", shown(w, "winningBoard"))


def back_to_wait_rooms(host, windows):
    if not host.wait_for(lambda: host.dump("rematchButton").get("interactable"), 30):
        raise Failed("Otra partida never comes up on the host")
    host.do("press rematchButton")
    for w in windows:
        if not w.wait_for(lambda: w.dump("lobby")["waitRoom"]["shown"], 30):
            raise Failed(f"{w.ip} is not back in the wait room")


def score_line(wins):
    return {f"{n} {k}" for n, k in wins.items() if k > 0}


def check_score(w, wins, who):
    w.wait_for(lambda: set(filter(None, text(w, "scoreText").split(", "))) == score_line(wins), 10)
    seen = text(w, "scoreText")
    check(f"{who}'s wait room shows the score", set(seen.split(", ")) == score_line(wins), seen)


def game_one(host, players, windows, shot, wins):
    beto, cata = players[0], players[1]
    calls_of(beto, 2)
    claim_too_early(beto)
    told(cata, "earlyClaimNotice", "Beto cantó antes de tiempo", "the others see the claim too early",
         lambda: shot(cata, "evening-early-notice.png"), settle=0.3)
    missing = text(beto, "missingCardsText")
    check("Beto's panel says what he lacks", missing.startswith(("Te faltan ", "Te falta 1")), missing)
    shot(beto, "evening-claim-too-early.png")
    beto.do("press keepWatchingButton")
    winner = play_to_a_winner(windows, out=[beto])
    wins[NAMES[windows.index(winner)]] += 1
    check_losers(windows, winner)
    for w in windows:
        w.do("wait 0.8")
    shot(winner, "evening-winner.png")
    loser = next(w for w in players if w is not winner)
    shot(loser, "evening-lose.png")
    check("a player waits for the host's next game",
          text(loser, "rematchWaitText") == "Esperando a que Ana empiece otra",
          text(loser, "rematchWaitText"))
    if host is not winner:
        shot(host, "evening-host-end.png")


def game_two(binary, tmp, prefix, host, players, windows, shot, wins):
    # Eva comes late: the room is in play.
    eva = Window(binary, prefix + "6", os.path.join(tmp, "eva.json"), 66)
    try:
        to_room_list(eva, "Eva")
        state = []

        def listed():
            for r in eva.dump("lobby")["roomList"]["rooms"]:
                if r["name"] == ROOM and r.get("state"):
                    state[:] = [r["state"], r["row"]]
                    return True
            return False

        if not eva.wait_for(listed, 30):
            raise Failed("Eva never lists the room in play")
        eva.do("wait 0.6")
        shot(eva, "evening-late-arrival.png")
        check("Eva sees the game in play", state[0].replace("\n", " ") ==
              "Partida en curso (4 jugando)", state[0])
        box, ways = (eva.dump(f"{n}[{state[1]}]") for n in ("roomState", "roomPattern"))
        check("the row says how the room plays", ways.get("text", "").startswith("Línea"),
              ways.get("text"))
        check("the state lies clear of how the room plays", apart(box["rect"], ways["rect"]))
    finally:
        eva.close()
    winner = play_to_a_winner(windows)
    wins[NAMES[windows.index(winner)]] += 1
    check_losers(windows, winner)
    back_to_wait_rooms(host, windows)
    host.do("wait 0.6")
    check_score(host, wins, "Ana")
    shot(host, "evening-score-host.png")
    check_score(players[2], wins, "Dani")
    shot(players[2], "evening-score-player.png")


def game_three(host, players, windows, shot, wins):
    winner = play_to_a_winner(windows)
    wins[NAMES[windows.index(winner)]] += 1
    check_losers(windows, winner)
    back_to_wait_rooms(host, windows)
    everybody_ready(host, players)
    check_score(host, wins, "Ana")
    check_score(players[0], wins, "Beto")
    shot(players[0], "evening-score-3.png")


def the_end(host, players, windows, shot):
    """A fourth game, and Ana leaves it: asked first, then the room closes on everybody."""
    start(host, windows)
    calls_of(host, 1)
    host.do("press exitButton")
    host.do("wait 0.6")
    host.do("press exitLeaveButton")
    host.do("wait 0.6")
    check("the host is asked before the game ends for all", shown(host, "endForAllPanel"))
    shot(host, "evening-end-for-all.png")
    host.do("press endForAllYesButton")
    cata = players[1]
    told(cata, "roomClosedPanel.text", "Ana cerró la sala", "the players see who closed the room",
         lambda: shot(cata, "evening-room-closed.png"))


def evening(binary, prefix, shot):
    tmp = tempfile.mkdtemp(prefix="loteria-evening-")
    windows = [Window(binary, prefix + str(2 + i), os.path.join(tmp, n + ".json"), 11 * (i + 1))
               for i, n in enumerate(NAMES)]
    try:
        host, players = windows[0], windows[1:]
        for w, n in zip(windows, NAMES):
            to_room_list(w, n)
        open_room(host)
        for w in players:
            w.do(f"press roomJoinButton[{join(w, ROOM)}]")
        everybody_ready(host, players)
        shot(host, "evening-wait-room.png")
        wins = dict.fromkeys(NAMES, 0)
        print("game 1")
        start(host, windows)
        game_one(host, players, windows, shot, wins)
        back_to_wait_rooms(host, windows)
        everybody_ready(host, players)
        check_score(players[0], wins, "Beto")
        print("game 2")
        start(host, windows)
        game_two(binary, tmp, prefix, host, players, windows, shot, wins)
        everybody_ready(host, players)
        print("game 3")
        start(host, windows)
        game_three(host, players, windows, shot, wins)
        print("the end")
        the_end(host, players, windows, shot)
        print("score:", ", ".join(f"{n} {k}" for n, k in wins.items() if k))
    finally:
        for w in windows:
            w.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--prefix", default="127.0.64.", help="the windows' /24, as 127.A.B.")
    args = parser.parse_args()
    shot = shots_into(args.outdir, args.prefix)
    try:
        evening(args.binary, args.prefix, shot)
    except (Failed, RuntimeError) as e:
        print(f"FAIL: {e}")
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
