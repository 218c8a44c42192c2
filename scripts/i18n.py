#!/usr/bin/env python3
"""The game's texts and their translations (assets/po/).

Every text the game shows or says is written in the code in Spanish, marked N_("...") where it
is written, or comes from the catalogue (a card's name, speech and verse). The web table's page
(assets/web/) marks its texts t("...") in its modules and data-t="..." (an element's text) or
data-t-label="..." (its name) in index.html. This script gathers
them into assets/po/loteria.pot and keeps the two translations, es.po and en.po, in step:

  scripts/i18n.py --update   writes loteria.pot, adds new texts to es.po (as written) and to
                             en.po (untranslated), and drops entries no longer used
  scripts/i18n.py --check    fails on a text with no Spanish or English form, an entry no text
                             uses, a fuzzy entry, a text shown in the code without N_(), a file
                             msgfmt --check refuses, or a loteria.pot out of date
"""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO_DIR = os.path.join(ROOT, "assets", "po")
LANGUAGES = {"es": "Spanish", "en": "English"}
# The folders whose code shows texts to the player.
TEXT_DIRS = ["src/scene", "src/shell", "src/solo", "src/group", "src/caller", "src/print", "src/web"]

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
MARKED = re.compile(r"\bN_\(\s*((?:" + LITERAL + r"\s*)+)\)")
ANY_LITERAL = re.compile(LITERAL)
# What a Spanish text a player reads looks like: a letter only Spanish has, or a word of the
# commonest. (The code's own texts for the log and its faults are English.)
LOOKS_SHOWN = re.compile(r"[ÁÉÍÓÚáéíóúñÑ¿¡]|(?i:\b(?:de|la|el|los|las|una|un|tu|para|con|"
                         r"en|se|que|sin|cada|otra|salir|jugar|sala|tabla|carta)\b)")
# Lines whose texts are not shown: log lines, faults, errors for the log, comments.
NOT_SHOWN = re.compile(r"log::Line|Fault\(|Error\(|throw |//|#include|static_assert|RecordProperty")
# The scene's builders: every literal they are given but the object's name is a text shown.
BUILDER_CALL = re.compile(r"\b(?:b\.Label|b\.MakeButton|b\.Input|b\.ModalSheet|ModalSheet)\(")
# The web table's page: its modules' t("...") and the page's data-t and data-t-label attributes.
WEB_DIR = "assets/web"
WEB_MARKED = re.compile(r"\bt\(\s*(" + LITERAL + r")")
WEB_ATTRIBUTE = re.compile(r'\bdata-t(?:-label)?="([^"]*)"')
SIGNS = {"×", "‹", "›", "−", "+", ""}
# Texts that are the same in every language, or never shown: the language button names each
# language in its own words; the harp is known by its catalogue name.
AS_THEY_ARE = {"English", "Español", "el arpa"}


def unescape(literal_group):
    out = ""
    for piece in ANY_LITERAL.findall(literal_group):
        out += bytes(piece[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")
    return out


def escape(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")


def code_files():
    for d in TEXT_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield os.path.join(base, f)


def gather():
    """msgid -> (where, c-format) in order of first use; and the unmarked texts."""
    found = {}
    unmarked = []
    for path in code_files():
        rel = os.path.relpath(path, ROOT)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in MARKED.finditer(text):
            msgid = unescape(m.group(1))
            # Where, by file alone: a line number would go stale with every edit above it.
            found.setdefault(msgid, [rel])
        marked_spans = [m.span() for m in MARKED.finditer(text)]
        unmarked += builder_texts(rel, text, marked_spans)
        for no, line in enumerate(text.split("\n"), 1):
            if NOT_SHOWN.search(line):
                continue
            start = sum(len(l) + 1 for l in text.split("\n")[: no - 1])
            for lit in ANY_LITERAL.finditer(line):
                at = start + lit.start()
                if any(a <= at < b for a, b in marked_spans):
                    continue
                value = lit.group(0)[1:-1]
                if value in AS_THEY_ARE or not LOOKS_SHOWN.search(value):
                    continue
                unmarked.append(f"{rel}:{no}: {lit.group(0)}")
    unmarked += gather_web(found)
    with open(os.path.join(ROOT, "assets", "catalogue.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    for card in catalogue["cards"]:
        for key in ("name", "speech", "verse"):
            if card.get(key):
                found.setdefault(card[key], ["assets/catalogue.json"])
    return found, unmarked


def gather_web(found):
    """Adds the page's texts to `found`; the Spanish literals of its modules left unmarked."""
    unmarked = []
    web = os.path.join(ROOT, WEB_DIR)
    if not os.path.isdir(web):
        return unmarked
    for f in sorted(os.listdir(web)):
        rel = f"{WEB_DIR}/{f}"
        with open(os.path.join(web, f), encoding="utf-8") as fh:
            text = fh.read()
        if f.endswith(".html"):
            for m in WEB_ATTRIBUTE.finditer(text):
                found.setdefault(html.unescape(m.group(1)), [rel])
            continue
        if not f.endswith(".js"):
            continue
        marked = [m.span(1) for m in WEB_MARKED.finditer(text)]
        for m in WEB_MARKED.finditer(text):
            found.setdefault(unescape(m.group(1)), [rel])
        for lit in ANY_LITERAL.finditer(text):
            line_start = text.rfind("\n", 0, lit.start()) + 1
            line = text[line_start:text.find("\n", lit.start())]
            if line.lstrip().startswith("//") or any(a <= lit.start() < b for a, b in marked):
                continue
            value = lit.group(0)[1:-1]
            # A text shown has a space or a Spanish letter; one bare word is a key or a code.
            if LOOKS_SHOWN.search(value) and (" " in value or not value.isascii()):
                unmarked.append(f"{rel}:{text.count(chr(10), 0, lit.start()) + 1}: {lit.group(0)}")
    return unmarked


def call_arguments(text, at):
    """The (start, end) of each argument of the call whose "(" is just before `at`."""
    args, depth, start, i = [], 0, at, at
    while i < len(text):
        c = text[i]
        if c == '"':
            m = ANY_LITERAL.match(text, i)
            i = m.end() if m else i + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append((start, i))
                return args
            depth -= 1
        elif c == "," and depth == 0:
            args.append((start, i))
            start = i + 1
        i += 1
    return args


def builder_texts(rel, text, marked_spans):
    out = []
    for call in BUILDER_CALL.finditer(text):
        args = call_arguments(text, call.end())
        first = 1 if call.group(0).startswith("ModalSheet(") else 0  # (b, name, ...)
        for a, b in args[first + 1:]:
            arg = text[a:b].strip()
            lit = ANY_LITERAL.fullmatch(arg)
            if not lit or unescape(arg) in SIGNS or any(x <= a < y for x, y in marked_spans):
                continue
            at = a + len(text[a:b]) - len(text[a:b].lstrip())
            out.append(f"{rel}:{text.count(chr(10), 0, at) + 1}: {arg}")
    return out


def read_po(path):
    """msgid -> (msgstr, fuzzy), by the game's own rules but simply (the game's reader is the
    strict one)."""
    entries = {}
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    msgid = msgstr = None
    target = None
    fuzzy = False

    def finish():
        if msgid is not None and msgstr is not None and msgid != "":
            entries[msgid] = (msgstr, fuzzy)

    for line in lines + [""]:
        s = line.strip()
        if s.startswith("#,") and "fuzzy" in s:
            fuzzy = True
        elif s.startswith("msgid "):
            finish()
            msgid, msgstr, target = unescape(s[6:]), None, "id"
        elif s.startswith("msgstr "):
            msgstr, target = unescape(s[7:]), "str"
        elif s.startswith('"') and target:
            if target == "id":
                msgid += unescape(s)
            else:
                msgstr += unescape(s)
        elif s == "":
            finish()
            msgid = msgstr = target = None
            fuzzy = False
    return entries


def c_format(msgid):
    return "%s" in msgid


def write_po(path, found, translations, language):
    header = (
        "# The texts of Lotería" + (f", in {LANGUAGES[language]}" if language else "") + ".\n"
        "# Made and kept in step by scripts/i18n.py; translate the msgstr lines.\n"
        'msgid ""\n'
        'msgstr ""\n'
        '"Project-Id-Version: loteria\\n"\n'
        + (f'"Language: {language}\\n"\n' if language else "")
        + '"MIME-Version: 1.0\\n"\n'
        '"Content-Type: text/plain; charset=UTF-8\\n"\n'
        '"Content-Transfer-Encoding: 8bit\\n"\n'
    )
    out = [header]
    for msgid, where in found.items():
        entry = []
        for w in where:
            entry.append(f"#: {w}")
        if c_format(msgid):
            entry.append("#, c-format")
        entry.append(po_string("msgid", msgid))
        entry.append(po_string("msgstr", translations.get(msgid, "")))
        out.append("\n".join(entry) + "\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def po_string(keyword, text):
    if "\n" not in text[:-1]:
        return f'{keyword} "{escape(text)}"'
    parts = text.split("\n")
    pieces = [p + "\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    return f'{keyword} ""\n' + "\n".join(f'"{escape(p)}"' for p in pieces)


def update():
    found, _ = gather()
    write_po(os.path.join(PO_DIR, "loteria.pot"), found, {}, None)
    for language in LANGUAGES:
        path = os.path.join(PO_DIR, f"{language}.po")
        old = {k: v[0] for k, v in read_po(path).items()}
        if language == "es":
            old = {k: old.get(k) or k for k in found}
        write_po(path, found, old, language)
    print("assets/po: written")


def check():
    found, unmarked = gather()
    problems = [f"{u}: a text shown without N_()" for u in dict.fromkeys(unmarked)]
    with tempfile.TemporaryDirectory() as tmp:
        pot = os.path.join(tmp, "loteria.pot")
        write_po(pot, found, {}, None)
        with open(pot, encoding="utf-8") as a, open(os.path.join(PO_DIR, "loteria.pot"),
                                                     encoding="utf-8") as b:
            if a.read() != b.read():
                problems.append("assets/po/loteria.pot is out of date: run scripts/i18n.py --update")
    for language, name in LANGUAGES.items():
        path = os.path.join(PO_DIR, f"{language}.po")
        entries = read_po(path)
        for msgid in found:
            if msgid not in entries or not entries[msgid][0]:
                problems.append(f"{language}.po: no {name} for {msgid!r} ({found[msgid][0]})")
            elif entries[msgid][1]:
                problems.append(f"{language}.po: the {name} for {msgid!r} is fuzzy")
        for msgid in entries:
            if msgid not in found:
                problems.append(f"{language}.po: {msgid!r} is used nowhere")
        if shutil.which("msgfmt"):
            run = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                problems.append(f"{language}.po: msgfmt --check: {run.stderr.strip()}")
    for p in problems:
        print("i18n:", p)
    if problems:
        return 1
    print(f"i18n: {len(found)} texts, each in Spanish and English")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--update", action="store_true")
    group.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if args.update:
        update()
        return 0
    return check()


if __name__ == "__main__":
    sys.exit(main())
