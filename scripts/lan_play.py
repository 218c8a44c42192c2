#!/usr/bin/env python3
"""Whole group games over the network in a box (scripts/lan.sh), as players start them: one
headless game on each host of the bed, without --ip (each finds its host's address by itself)
and without LOTERIA_LOOPBACK_ONLY (the bed is what holds the traffic in).

    scripts/lan.sh --hosts 4 --loss 5 --delay 40 --jitter 20 -- scripts/lan_play.py four BINARY
    scripts/lan.sh --hosts 8 --delay 40 --jitter 20 -- scripts/lan_play.py full-room BINARY
    scripts/lan.sh --hosts 24 --loss 5 --delay 40 --jitter 20 -- scripts/lan_play.py bench BINARY

It runs only inside a bed: LAN_BED names it, and every game is started with `ip netns exec`
on one of the bed's hosts. Each scenario prints what it checked and ends with one line, "ok"
or "FAIL: ...".
"""
import json
import os
import select
import subprocess
import sys
import tempfile
import time

# After a player's link went down for 10 s mid-game: "closed" while a phone cannot come back
# to a room it lost, "rejoins" once it can.
AFTER_A_LOST_LINK = "rejoins"
# Game seconds per wall second. The delays are wall time, the lobby's timers game time: at 8
# times, a datagram held 60 ms each way is 1 game second of the 2 s a join waits for its seat.
TIME_SCALE = 8
LONG = 600  # game seconds to wait for what takes a datagram or two
# The fastest pace, the one these games play at: a card every 4 seconds. A player that hears
# nothing from its room for three call intervals after the next card was due sees the room
# closed: at most 4 intervals after the host's link went down.
CALL_INTERVAL = 4


class Fail(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Fail(what)


class Game:
    """One headless game on host `i` of the bed, played a command at a time."""

    def __init__(self, binary, i, name, workdir, seed, scale=TIME_SCALE):
        bed = os.environ.get("LAN_BED", "")
        check(bed != "", "not inside a bed (run under scripts/lan.sh)")
        self.i, self.name = i, name
        self.ns = f"{bed}-h{i}"
        self.address = os.environ["LAN_PREFIX"] + str(10 + i)
        env = {k: v for k, v in os.environ.items() if k != "LOTERIA_LOOPBACK_ONLY"}
        env["SDL_AUDIODRIVER"] = "dummy"
        self.log = open(os.path.join(workdir, f"h{i}.log"), "w")
        self.proc = subprocess.Popen(
            ["ip", "netns", "exec", self.ns, binary, "--headless",
             "--prefs", os.path.join(workdir, f"h{i}.json"), "--seed", str(seed),
             "--time-scale", str(scale)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, env=env)
        self.buffer = b""

    def do(self, command, limit=300):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        deadline = time.monotonic() + limit
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            check(left > 0, f"{self.name}: no answer to {command}")
            if select.select([self.proc.stdout], [], [], left)[0]:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                check(chunk != b"", f"{self.name}: the game ended at {command}")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def ok(self, command):
        answer = self.do(command)
        check(answer.startswith("ok"), f"{self.name}: {command} -> {answer}")
        return answer

    def dump(self, name):
        answer = self.do("dump " + name)
        return json.loads(answer[3:]) if answer.startswith("ok {") else {}

    def game_time(self):
        """The game's own clock, in game seconds."""
        return self.dump("")["time"]

    def state(self):
        return self.ok("state")[3:]

    def wait_for(self, test, seconds, step=0.5):
        """Game seconds pass, `test` after each step, until it holds; the game seconds waited."""
        waited = 0.0
        while not test():
            check(waited < seconds, f"{self.name}: still {self.state()} after {seconds} game s")
            self.ok(f"wait {step}")
            waited += step
        return waited

    def lobby(self):
        return self.dump("lobby")

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(10)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


def lan(*args):
    subprocess.run([os.environ["LAN_SH"], *args[:1], os.environ["LAN_BED"], *map(str, args[1:])],
                   check=True)


def sent(game):
    out = subprocess.run([os.environ["LAN_SH"], "sent", os.environ["LAN_BED"], str(game.i)],
                         check=True, capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


# ---- the lobby ----

def to_room_list(g):
    g.ok("type nameInputField " + g.name)
    g.ok("press playButton")
    g.ok("press friendsButton")


def create_room(host, room, seats):
    host.ok("press createRoomOpenButton")
    host.ok("type newRoomName " + room)
    for _ in range(seats - 2):
        host.ok("press maxPlayerIncrementButton")
    host.ok("slide multiPlayerSlider 2")
    host.ok("press createRoomButton")


def open_row(g, room):
    for r in g.lobby()["roomList"]["rooms"]:
        if r["name"] == room and r.get("join") == "open":
            return r["row"]
    return None


def join(g, room):
    """`g` finds `room` on its list (a real scan of the /24) and takes a seat in it."""
    listed = g.wait_for(lambda: open_row(g, room) is not None, LONG)
    g.ok(f"press roomJoinButton[{open_row(g, room)}]")
    g.wait_for(lambda: g.state() == "MP_CLIENT_WAIT_ROOM" and g.lobby()["waitRoom"]["players"], LONG)
    lobby = g.lobby()
    check(not lobby["roomFull"], f"{g.name}: turned away from {room}: {lobby}")
    return listed


def fill_and_start(host, players, room):
    for p in players:
        join(p, room)
        p.ok("wait 0.5")
        p.ok("press waitRoomButton")

    def all_ready():
        rows = host.lobby()["waitRoom"]["players"]
        return len(rows) == len(players) + 1 and all(r["mark"] == "ready" for r in rows)

    host.wait_for(all_ready, LONG)
    host.ok("press waitRoomButton")
    for g in [host, *players]:
        check(g.do(f"until GAMEPLAY {LONG}") == "ok GAMEPLAY", f"{g.name} never plays")


# ---- a game ----

def board_cards(g, catalogue):
    title = g.dump("boardTitle")["text"]
    return {"card:%d" % c for c in catalogue["boards"][int(title.split()[-1]) - 1]["ids"]}


def shown_cards(g):
    shown = set()
    card = g.dump("card")
    if "sprite" in card:
        shown.add(card["sprite"])
    for k in range(4):
        before = g.dump(f"calledCards[{k}]")
        if before.get("shown") and "sprite" in before:
            shown.add(before["sprite"])
    return shown


def play_to_a_win(players, catalogue):
    """Every player beans its whole board; the first whose every card has shown claims. The
    winner; the others must show the lose panel."""
    boards = {g.name: board_cards(g, catalogue) for g in players}
    seen = {g.name: set() for g in players}
    for g in players:
        for k in range(16):
            g.ok(f"press beansToggles[{k}]")
    winner = None
    deadline = time.monotonic() + 240
    while winner is None:
        check(time.monotonic() < deadline, "nobody's board filled")
        for g in players:
            seen[g.name] |= shown_cards(g)
            if boards[g.name] <= seen[g.name]:
                winner = g
                break
        else:
            players[0].ok("wait 0.5")
    winner.ok("press loteriaButton")
    check(winner.state() == "ENDGAME" and winner.dump("winPanel")["shown"], f"{winner.name} did not win")
    for g in players:
        if g is winner:
            continue
        check(g.do("until ENDGAME 60") == "ok ENDGAME", f"{g.name} never ends")
        check(g.dump("losePanel")["shown"] and not g.dump("winPanel")["shown"],
              f"{g.name}: not the lose panel")
    return winner



def back_to_menu(games):
    for g in games:
        panel = "winRestartButton" if g.dump("winPanel").get("shown") else "loseButton"
        g.ok("press " + panel)
    for g in games:
        g.wait_for(lambda: g.state() == "MAIN_MENU", 10, 0.2)


def closed_under_the_game(g):
    return g.lobby()["roomClosed"] and g.state() in ("GAMEPLAY", "ENDGAME")


# ---- the scenarios ----

def addresses_found(games):
    """Each game, started without --ip, took its host's own address."""
    for g in games:
        found = g.dump("discovery")["discovery"]["localIP"]
        check(found == g.address, f"{g.name} on {g.ns} took {found}, not {g.address}")
    print("each game found its host's address:", ", ".join(g.address for g in games))


def scenario_four(binary, workdir):
    catalogue = load_catalogue()
    games = [Game(binary, i + 1, n, workdir, 101 * (i + 1))
             for i, n in enumerate(["Ana", "Beto", "Cata", "Dora"])]
    try:
        ana, beto, cata, dora = games
        addresses_found(games)
        for g in games:
            to_room_list(g)
        # A win, at the bed's loss and delay.
        create_room(ana, "Sala de Ana", 4)
        fill_and_start(ana, [beto, cata, dora], "Sala de Ana")
        winner = play_to_a_win(games, catalogue)
        print(f"a game to a win: {winner.name} won, every other phone shows the lose panel")

        # Dora's link goes down for 10 s mid-game and comes back.
        back_to_menu(games)
        for g in games:
            g.ok("press playButton")
            g.ok("press friendsButton")
        create_room(ana, "Otra vez", 4)
        fill_and_start(ana, [beto, cata, dora], "Otra vez")
        ana.ok(f"wait {3 * CALL_INTERVAL}")
        lan("link", dora.i, "down")
        time.sleep(10)
        lan("link", dora.i, "up")
        if AFTER_A_LOST_LINK == "closed":
            dora.wait_for(lambda: closed_under_the_game(dora), LONG)
            print("Dora's link down for 10 s: she sees the closed room")
        else:
            # Her room fell silent under her game; back on the network, she finds it under way
            # and takes her seat back with Volver.
            dora.wait_for(lambda: closed_under_the_game(dora), LONG)
            dora.ok("press roomClosedButton")
            dora.ok("wait 0.2")
            dora.ok("press playButton")
            dora.ok("press friendsButton")
            rows = []
            dora.wait_for(lambda: rows.extend(r["row"] for r in dora.lobby()["roomList"]["rooms"]
                                              if r.get("rejoin")) or rows, LONG)
            dora.ok(f"press roomRejoinButton[{rows[0]}]")
            dora.wait_for(lambda: dora.state() == "GAMEPLAY" and not dora.lobby()["roomClosed"], LONG)
            print("Dora's link down for 10 s: she sees the room closed, then takes her seat back")
        for g in (beto, cata):
            check(g.state() == "GAMEPLAY" and not g.lobby()["roomClosed"], f"{g.name} left the game")

        # The host's link goes down for good: every player sees the closed room in time.
        lan("link", ana.i, "down")
        # Every game's clock runs on while another is waited for: each one's time since the link
        # went down is read off its own clock.
        down_at = {g.name: g.game_time() for g in (beto, cata)}
        for g in (beto, cata):
            g.wait_for(lambda: closed_under_the_game(g), LONG, 0.25)
            waited = round(g.game_time() - down_at[g.name], 1)
            check(waited <= 4 * CALL_INTERVAL + 1,
                  f"{g.name} saw the room closed {waited} game s after the host's link went down")
            print(f"host's link down for good: {g.name} sees the closed room after {waited} game s"
                  f" (at most {4 * CALL_INTERVAL})")
    finally:
        for g in games:
            g.close()


def scenario_full_room(binary, workdir):
    """A room of 8 whose lists are longer than the link's MTU: every player's wait room shows
    every name whole, and the players received the lists in fragments."""
    names = [f"Ñandú Añorve {k}º" for k in range(1, 9)]
    games = [Game(binary, k + 1, n, workdir, 17 * (k + 1)) for k, n in enumerate(names)]
    try:
        addresses_found(games)
        for g in games:
            to_room_list(g)
        host, players = games[0], games[1:]
        create_room(host, "Mesa de ocho jugador", 8)
        fill_and_start(host, players, "Mesa de ocho jugador")
        fragments = 0
        for g in games:
            shown = g.lobby()["waitRoom"]["players"]
            check(sorted(r["name"] for r in shown) == sorted(names), f"{g.name}: {shown}")
            fragments += int(subprocess.run(
                [os.environ["LAN_SH"], "fragments", os.environ["LAN_BED"], str(g.i)],
                check=True, capture_output=True, text=True).stdout.strip() or 0)
        check(fragments > 0, "no list was longer than the MTU")
        print(f"a full room of 8: every wait room lists all 8 names whole ({fragments} fragments)")
    finally:
        for g in games:
            g.close()


def scenario_bench(binary, workdir):
    """4 rooms of 5 playing at once and 4 phones idle on the room list, on 24 hosts: every
    room's verdict, and what each kind of phone sent to port 7000 a game second."""
    import threading
    catalogue = load_catalogue()
    scale = 4
    games = [Game(binary, k, f"Jugador {k}", workdir, 7 * k, scale) for k in range(1, 25)]
    rooms = [games[5 * r:5 * r + 5] for r in range(4)]
    idle = games[20:]
    verdicts, errors = {}, []
    try:
        addresses_found(games)
        before = {g.i: sent(g) for g in games}
        started = time.monotonic()
        for g in games:
            to_room_list(g)

        def play(r, room):
            try:
                name = f"Sala {r + 1}"
                create_room(room[0], name, 5)
                fill_and_start(room[0], room[1:], name)
                verdicts[name] = play_to_a_win(room, catalogue).name
            except Fail as e:
                errors.append(str(e))

        threads = [threading.Thread(target=play, args=(r, room)) for r, room in enumerate(rooms)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        game_seconds = (time.monotonic() - started) * scale
        check(not errors, "; ".join(errors))
        for name, winner in sorted(verdicts.items()):
            print(f"{name}: {winner} won, the other four show the lose panel")
        after = {g.i: sent(g) for g in games}
        print(f"over {game_seconds:.0f} game seconds ({scale} times real time), sent to port 7000:")
        print("| phones | datagrams a second | bytes a second |")
        print("|---|---|---|")
        for what, group in [("all (24)", games), ("hosts (4)", [rm[0] for rm in rooms]),
                            ("players (16)", [g for rm in rooms for g in rm[1:]]),
                            ("idle on the room list (4)", idle)]:
            n = sum(after[g.i][0] - before[g.i][0] for g in group) / len(group) / game_seconds
            b = sum(after[g.i][1] - before[g.i][1] for g in group) / len(group) / game_seconds
            print(f"| {what} | {n:.1f} | {b:.0f} |")
    finally:
        for g in games:
            g.close()


def load_catalogue():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "assets", "catalogue.json")) as f:
        return json.load(f)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SCENARIOS:
        sys.exit(f"usage: lan_play.py {'|'.join(SCENARIOS)} BINARY (under scripts/lan.sh)")
    workdir = tempfile.mkdtemp(prefix="loteria-lan-")
    started = time.monotonic()
    try:
        SCENARIOS[sys.argv[1]](os.path.abspath(sys.argv[2]), workdir)
    except Fail as e:
        print(f"FAIL: {e} (the games' logs are in {workdir})")
        sys.exit(1)
    print(f"ok ({time.monotonic() - started:.0f} s)")


SCENARIOS = {"four": scenario_four, "full-room": scenario_full_room, "bench": scenario_bench}

if __name__ == "__main__":
    main()
