#!/usr/bin/env python3
"""The include graph of src/: which folder includes which, circles, and includes that run from
a lower layer to a higher one.

    scripts/include-graph.py            print the graph and what is wrong with it
    scripts/include-graph.py --write    also put the graph into docs/architecture.md
    scripts/include-graph.py --check    exit 1 when docs/architecture.md shows another graph
    scripts/include-graph.py --strict   exit 1 when there is a circle or an upward include

The layers, lowest first, are those of the design: platform, rules (the game's rules as plain
data), room (the table as data), shell, solo, net, web (the web table's server, beside net), group, caller (the
table's caller, on the rules of solo play), scene, frontend, print (the printed boards, from the
scene's card design), driver, then main.cpp. A folder may include its own files and those of the layers
below it. Only the project's own includes ("folder/file.h") count.

The front end is grouped in rooms of its own (frontend/sdl/, frontend/paint/, ...), lowest first
as ROOMS names them: a room includes its own files and those of the rooms below it. The graph
shows them under the folders, a line each.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
DOC = os.path.join(ROOT, "docs", "architecture.md")
LAYERS = ["platform", "rules", "room", "shell", "solo", "net", "web", "group", "caller", "scene", "frontend", "print", "driver",
          "main.cpp"]
# The front end's rooms, lowest first: SDL itself (the renderer's choice, the libraries loaded
# late), the sound, the art, the painting of the scene, the window and its input.
ROOMS = {"frontend": ["sdl", "sound", "art", "paint", "window"]}
BEGIN = "<!-- include graph: made by scripts/include-graph.py --write -->"
END = "<!-- end of the include graph -->"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The layer a file of src/ belongs to ("frontend", or "main.cpp" for the file itself)."""
    rel = os.path.relpath(path, SRC)
    return rel.split(os.sep)[0]


def read_includes():
    """{folder: {included folder: [(file, line), ...]}} for every include across folders."""
    edges = {}
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            here = folder_of(path)
            edges.setdefault(here, {})
            with open(path, encoding="utf-8") as f:
                for number, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if not m or "/" not in m.group(1):
                        continue
                    there = m.group(1).split("/")[0]
                    if there != here and os.path.isdir(os.path.join(SRC, there)):
                        where = f"{os.path.relpath(path, ROOT)}:{number}"
                        edges[here].setdefault(there, []).append(where)
    return edges


def room_of(path):
    """("frontend", "paint") for a file in a room of a folder ROOMS names, else None; a file of
    such a folder outside every room is in the room ""."""
    parts = os.path.relpath(path, SRC).split(os.sep)
    if parts[0] not in ROOMS:
        return None
    return (parts[0], parts[1] if len(parts) > 2 else "")


def read_room_includes():
    """{(folder, room): {included room: [(file, line), ...]}} for includes across the rooms of
    a folder ROOMS names."""
    edges = {}
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            path = os.path.join(dirpath, name)
            here = room_of(path)
            if here is None or not name.endswith((".h", ".cpp")):
                continue
            edges.setdefault(here, {})
            with open(path, encoding="utf-8") as f:
                for number, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    parts = m.group(1).split("/") if m else []
                    if len(parts) < 2 or parts[0] != here[0]:
                        continue
                    there = parts[1] if len(parts) > 2 else ""
                    if there != here[1]:
                        where = f"{os.path.relpath(path, ROOT)}:{number}"
                        edges[here].setdefault(there, []).append(where)
    return edges


def room_rank(folder, room):
    rooms = ROOMS[folder]
    return rooms.index(room) if room in rooms else len(rooms)


def room_lines(rooms):
    lines = []
    for folder, room in sorted(rooms, key=lambda fr: (fr[0], room_rank(*fr), fr[1])):
        targets = sorted(rooms[(folder, room)], key=lambda r: room_rank(folder, r))
        shown = ", ".join(f"{folder}/{t}/" for t in targets) if targets else "no other room"
        lines.append(f"  {folder}/{room}/ includes {shown}")
    return lines


def room_problems(rooms, where):
    out = []
    for (folder, room), targets in sorted(rooms.items(), key=lambda kv: (kv[0][0], room_rank(*kv[0]))):
        if room not in ROOMS[folder]:
            what = f"{folder}/{room}/ is no room" if room else f"a file right in {folder}/ is in no room"
            out.append(f"{what} of {folder}/ (scripts/include-graph.py names them)")
            continue
        for there, places in sorted(targets.items(), key=lambda kv: room_rank(folder, kv[0])):
            if room_rank(folder, there) > room_rank(folder, room):
                out.append(f"upward: {folder}/{room}/ includes {folder}/{there}/ in {where(places)}")
    return out


def rank(folder):
    return LAYERS.index(folder) if folder in LAYERS else len(LAYERS)


def graph_lines(edges, rooms):
    """A line per folder, each followed by its rooms' lines, if it has rooms."""
    ordered = sorted(edges, key=lambda f: (rank(f), f))
    lines = []
    for folder in ordered:
        targets = sorted(edges[folder], key=lambda f: (rank(f), f))
        name = folder if folder.endswith(".cpp") else folder + "/"
        lines.append(f"{name} includes {', '.join(t + '/' for t in targets) if targets else 'nothing else'}")
        lines += room_lines({fr: r for fr, r in rooms.items() if fr[0] == folder})
    return lines


def circles(edges):
    """The groups of folders that include each other, round and round (Tarjan's components)."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group, key=rank))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def problems(edges, rooms, lines=True):
    """What is wrong with the graph; with `lines`, each include's line number too."""
    def where(places):
        shown = places if lines else sorted({p.rsplit(":", 1)[0] for p in places})
        return ", ".join(shown)

    out = []
    for folder in sorted(edges):
        if folder not in LAYERS:
            out.append(f"{folder}/ is in no layer (scripts/include-graph.py names them)")
    for group in circles(edges):
        out.append("circle: " + " <-> ".join(f + "/" for f in group))
    for folder in sorted(edges, key=rank):
        for there, places in sorted(edges[folder].items(), key=lambda kv: rank(kv[0])):
            if folder in LAYERS and there in LAYERS and rank(there) > rank(folder):
                out.append(f"upward: {folder}/ includes {there}/ in {where(places)}")
    return out + room_problems(rooms, where)


def section(lines):
    return "\n".join([BEGIN, "```", *lines, "```", END])


def written_section():
    if not os.path.exists(DOC):
        return None
    text = open(DOC, encoding="utf-8").read()
    if BEGIN not in text or END not in text:
        return None
    start = text.index(BEGIN)
    return text[start:text.index(END) + len(END)]


def main(args):
    edges = read_includes()
    rooms = read_room_includes()
    lines = graph_lines(edges, rooms)
    wrong = problems(edges, rooms)
    print("\n".join(lines))
    for p in wrong:
        print(p)
    status = 0
    shown = section(lines + problems(edges, rooms, lines=False))
    if "--write" in args:
        text = open(DOC, encoding="utf-8").read()
        old = written_section()
        if old is None:
            print(f"include-graph: {os.path.relpath(DOC, ROOT)} has no place for the graph", file=sys.stderr)
            return 2
        open(DOC, "w", encoding="utf-8").write(text.replace(old, shown))
    if "--check" in args and written_section() != shown:
        print(f"include-graph: {os.path.relpath(DOC, ROOT)} shows another graph; "
              "run scripts/include-graph.py --write", file=sys.stderr)
        status = 1
    if "--strict" in args and wrong:
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
