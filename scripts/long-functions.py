#!/usr/bin/env python3
"""Lists the functions of src/ longer than a limit, and the files of src/frontend/ longer than
theirs.

    scripts/long-functions.py [--lines 80] [--file-lines 500]

A function is counted from the line its signature starts on to the closing brace at the start
of a line, as the code is written here (definitions start at the left margin). The scene's
Build functions, plain lists of the widgets of a screen, are listed apart. Exits 1 when
anything else is too long.
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
NOT_A_FUNCTION = re.compile(r"^(namespace|struct|class|enum|union|extern|template|#|//|}|using|typedef)")


def functions(path):
    """(first line, line count, signature) of each function defined at the left margin."""
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if (not line or line[0].isspace() or "(" not in line or NOT_A_FUNCTION.match(line) or
                line.rstrip().endswith("}")):  # not a definition, or one on a single line
            i += 1
            continue
        # The signature may run over several lines; it ends at "{" (a definition) or ";".
        end = i
        while end < len(lines) and not lines[end].rstrip().endswith(("{", ";")):
            end += 1
        if end >= len(lines) or lines[end].rstrip().endswith(";"):
            i = end + 1
            continue
        close = end + 1
        while close < len(lines) and not lines[close].startswith("}"):
            close += 1
        yield i + 1, close - i + 1, line.strip()
        i = close + 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lines", type=int, default=80)
    parser.add_argument("--file-lines", type=int, default=500)
    opts = parser.parse_args()
    too_long, lists = [], []
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, ROOT)
            for first, count, signature in functions(path):
                if count <= opts.lines:
                    continue
                row = f"{rel}:{first}: {count} lines: {signature[:90]}"
                scene_list = rel.startswith(os.path.join("src", "scene")) and re.search(r"\bBuild\w*\(", signature)
                (lists if scene_list else too_long).append(row)
            if rel.startswith(os.path.join("src", "frontend")):
                count = sum(1 for _ in open(path, encoding="utf-8"))
                if count > opts.file_lines:
                    too_long.append(f"{rel}: {count} lines, a file of the front end over {opts.file_lines}")
    for row in too_long:
        print(row)
    for row in lists:
        print(row + " (a screen's list of widgets)")
    if not too_long:
        print(f"no function over {opts.lines} lines but the screens' lists, "
              f"no file of src/frontend/ over {opts.file_lines} lines")
    return 1 if too_long else 0


if __name__ == "__main__":
    sys.exit(main())
