#!/usr/bin/env python3
"""Generate assets/catalogue.json: the Lotería deck and the set of boards.

Run from the repository root:

    python3 scripts/gen_catalogue.py

The catalogue is generated once and committed. Do not regenerate it casually:
every phone in a game must carry the very same file, because the ids sent over
the wire are positions in it (a card id is its 0-based index in "cards", a
board is identified by its "number").  Regenerating, or editing the deck
below, changes those ids and breaks play between builds that disagree.

The output is deterministic: the boards come from a fixed seed, so running
this script twice yields byte-identical files.  Uses the standard library
only.

Each emoji is a single code point (no variation selector, no ZWJ sequence) so
the renderer can check it with one glyph lookup; every one is present in Noto
Color Emoji.  A card without a suitable emoji has "emoji": null and gets drawn
art instead.
"""

import itertools
import json
import os
import random
import sys

VERSION = 1

# The traditional deck, in its classic numbering 1..54.  Cards 26 and 38 are
# "La piñata" and "El maíz", in place of the two old cards that are now seen as
# stereotypes.  Each entry: (name, emoji code point or None).
DECK = [
    ("El gallo", 0x1F413),         # rooster
    ("El diablito", 0x1F608),      # smiling face with horns
    ("La dama", 0x1F483),          # woman dancing
    ("El catrín", 0x1F3A9),        # top hat
    ("El paraguas", 0x2602),       # umbrella
    ("La sirena", 0x1F9DC),        # merperson
    ("La escalera", 0x1FA9C),      # ladder
    ("La botella", 0x1F37E),       # bottle with popping cork
    ("El barril", 0x1F6E2),        # oil drum
    ("El árbol", 0x1F333),         # deciduous tree
    ("El melón", 0x1F348),         # melon
    ("El valiente", 0x1F5E1),      # dagger
    ("El gorrito", 0x1F452),       # woman's hat
    ("La muerte", 0x26B0),         # coffin
    ("La pera", 0x1F350),          # pear
    ("La bandera", 0x1F6A9),       # triangular flag
    ("El bandolón", 0x1FA95),      # banjo
    ("El violoncello", 0x1F3BB),   # violin
    ("La garza", 0x1F9A9),         # flamingo (no heron emoji)
    ("El pájaro", 0x1F426),        # bird
    ("La mano", 0x270B),           # raised hand
    ("La bota", 0x1F462),          # woman's boot
    ("La luna", 0x1F319),          # crescent moon
    ("El cotorro", 0x1F99C),       # parrot
    ("El borracho", 0x1F974),      # woozy face
    ("La piñata", 0x1FA85),        # piñata
    ("El corazón", 0x2764),        # red heart
    ("La sandía", 0x1F349),        # watermelon
    ("El tambor", 0x1F941),        # drum
    ("El camarón", 0x1F990),       # shrimp
    ("Las jaras", 0x1F3F9),        # bow and arrow
    ("El músico", 0x1F3B8),        # guitar
    ("La araña", 0x1F577),         # spider
    ("El soldado", 0x1FA96),       # military helmet
    ("La estrella", 0x2B50),       # star
    ("El cazo", 0x1F373),          # cooking pan
    ("El mundo", 0x1F30E),         # globe showing the Americas
    ("El maíz", 0x1F33D),          # ear of corn
    ("El nopal", 0x1F335),         # cactus
    ("El alacrán", 0x1F982),       # scorpion
    ("La rosa", 0x1F339),          # rose
    ("La calavera", 0x1F480),      # skull
    ("La campana", 0x1F514),       # bell
    ("El cantarito", 0x1F3FA),     # amphora
    ("El venado", 0x1F98C),        # deer
    ("El sol", 0x1F31E),           # sun with face
    ("La corona", 0x1F451),        # crown
    ("La chalupa", 0x1F6F6),       # canoe
    ("El pino", 0x1F332),          # evergreen tree
    ("El pescado", 0x1F41F),       # fish
    ("La palma", 0x1F334),         # palm tree
    ("La maceta", 0x1FAB4),        # potted plant
    ("El arpa", None),             # no harp in the emoji font: drawn art
    ("La rana", 0x1F438),          # frog
]

# A verse of our own for each card, in deck order: what the caller says before the name when
# the table plays "Con versos". Written for this game; one or two short lines each.
VERSES = [
    "Antes de que salga el sol, ya despertó a todo el pueblo.",
    "Con su cola y su tridente sonríe, y nadie le cree.",
    "Baila con su vestido largo y todos voltean a verla.",
    "De sombrero y bastón, pasea muy elegante por la plaza.",
    "Se abre cuando el cielo llora y se cierra cuando sale el sol.",
    "Canta en medio del mar, mitad muchacha y mitad pez.",
    "Peldaño a peldaño, te sube hasta el tejado.",
    "Guarda la fiesta adentro hasta que salta el corcho.",
    "Redondo y panzón, rueda por la bodega.",
    "Da sombra al que camina y casa a los pajaritos.",
    "Por fuera rayado y por dentro dulce como la miel.",
    "No le teme a nada, ni a la noche más oscura.",
    "Pequeño y con listón, para el sol de la mañana.",
    "Nadie la invita y a todos visita.",
    "Verde, dulce y con cintura, se cuelga de la rama.",
    "Ondea en lo más alto cuando sopla el viento.",
    "Sus cuerdas alegran la serenata bajo la ventana.",
    "Grande y de voz profunda, se toca sentado.",
    "En una pata descansa a la orilla del río.",
    "Vuela de rama en rama cantando su canción.",
    "Cinco dedos tiene y saluda a los amigos.",
    "Pisa el lodo del camino sin mojarte el pie.",
    "Alumbra la noche y cambia de cara cada semana.",
    "Repite todo lo que oye y no guarda ningún secreto.",
    "Camina de lado a lado sin saber dónde queda su casa.",
    "Llena de dulces y colores, espera el palo en la posada.",
    "Late y late sin parar, y en él vive el cariño.",
    "Verde por fuera, roja por dentro y con semillas negras.",
    "Le pegan y no se queja: contesta con su bum bum.",
    "Chiquito y bigotón, nada para atrás en el estero.",
    "Vuelan derechito al blanco en cuanto suelta el arco.",
    "Con la guitarra al hombro, llega cantando a la fiesta.",
    "Teje su casa de hilo en un rincón del techo.",
    "Marcha derechito al son de la corneta.",
    "Brilla lejos en el cielo y guía al caminante.",
    "En la lumbre hierve el dulce y huele toda la cocina.",
    "Redondo y lleno de mares, da vueltas sin cansarse.",
    "Da tortillas y tamales, y crece alto en la milpa.",
    "Con espinas y con tunas, aguanta el sol del desierto.",
    "Con la cola levantada: ¡fíjate bien dónde pisas!",
    "Tiene espinas que la cuidan y un perfume que enamora.",
    "Sonríe el Día de Muertos, hecha de puro azúcar.",
    "Tilín, tilín, llama al pueblo desde la torre.",
    "De barro fresco, guarda el agua para la sed.",
    "Corre ligero por el monte con su corona de ramas.",
    "Sale temprano, calienta el día y se esconde en la tarde.",
    "Brilla en la cabeza de quien manda en el palacio.",
    "Lleva flores por el canal, remando despacito.",
    "Verde todo el año, huele a bosque y a Navidad.",
    "Vive en el agua y nunca cierra los ojos.",
    "Alta y delgada, se mece a la orilla de la playa.",
    "Su casa es de barro y en ella crece una planta.",
    "Tiene muchas cuerdas y suena como la lluvia.",
    "Salta en el charco y canta cuando llueve.",
]

BOARD_COUNT = 20
BOARD_SIZE = 16          # 4x4, listed row-major
MAX_SHARED = 8           # no two boards may share more than this many cards
SEED = 20240601
MAX_ATTEMPTS = 1000


def build_cards():
    assert len(VERSES) == len(DECK), "one verse a card"
    cards = []
    for i, (name, cp) in enumerate(DECK):
        cards.append({
            "number": i + 1,
            "name": name,
            "emoji": chr(cp) if cp is not None else None,
            "speech": name,
            "verse": VERSES[i],
        })
    return cards


def try_boards(rng, n_cards):
    """One attempt at a balanced set of boards, or None if it falls short.

    Each card gets a quota of floor or ceil(total slots / cards) appearances,
    the short cards picked at random.  Boards are then filled one at a time
    from the cards with the most quota left (ties broken at random), which
    always keeps the remaining quotas satisfiable; a candidate is skipped if
    taking it would make the board share too much with an earlier one.
    """
    slots = BOARD_COUNT * BOARD_SIZE
    base, extra = divmod(slots, n_cards)
    order = list(range(n_cards))
    rng.shuffle(order)
    quota = [base] * n_cards
    for c in order[:extra]:
        quota[c] += 1

    boards = []
    for b in range(BOARD_COUNT):
        boards_left = BOARD_COUNT - b
        # Cards that must go on every remaining board have no slack at all.
        forced = [c for c in range(n_cards) if quota[c] == boards_left]
        if len(forced) > BOARD_SIZE:
            return None
        keys = {c: (quota[c], rng.random()) for c in range(n_cards)}
        candidates = sorted((c for c in range(n_cards) if quota[c] > 0),
                            key=lambda c: keys[c], reverse=True)
        chosen = list(forced)
        chosen_set = set(chosen)
        for c in candidates:
            if len(chosen) == BOARD_SIZE:
                break
            if c in chosen_set:
                continue
            trial = chosen_set | {c}
            if any(len(trial & prev) > MAX_SHARED for prev in boards):
                continue
            chosen.append(c)
            chosen_set.add(c)
        if len(chosen) < BOARD_SIZE:
            return None
        for c in chosen:
            quota[c] -= 1
        boards.append(chosen_set)

    if any(q != 0 for q in quota):
        return None
    even_out(rng, boards)
    # Shuffle each board's reading order so it doesn't look sorted.
    result = []
    for s in boards:
        ids = sorted(s)
        rng.shuffle(ids)
        result.append(ids)
    return result


def even_out(rng, boards, rounds=4000):
    """Trade cards between boards so that no pair shares much more than another.

    A trade moves card x from board A to B and card y from B to A, so every
    card keeps its number of appearances.  It is kept when it lowers the sum of
    squared overlaps (which pulls the largest ones down), never when it would
    push any overlap past the limit.
    """
    n = len(boards)

    def overlap(i, j):
        return len(boards[i] & boards[j])

    for _ in range(rounds):
        a, b = rng.sample(range(n), 2)
        only_a = sorted(boards[a] - boards[b])
        only_b = sorted(boards[b] - boards[a])
        if not only_a or not only_b:
            continue
        x = rng.choice(only_a)
        y = rng.choice(only_b)
        others = [k for k in range(n) if k != a and k != b]
        before = sum(overlap(a, k) ** 2 + overlap(b, k) ** 2 for k in others)
        boards[a].remove(x)
        boards[a].add(y)
        boards[b].remove(y)
        boards[b].add(x)
        after = sum(overlap(a, k) ** 2 + overlap(b, k) ** 2 for k in others)
        worst = max(max(overlap(a, k), overlap(b, k)) for k in others)
        if after > before or worst > MAX_SHARED:
            boards[a].remove(y)
            boards[a].add(x)
            boards[b].remove(x)
            boards[b].add(y)


def check_boards(boards, n_cards):
    assert len(boards) == BOARD_COUNT, "wrong number of boards"
    for ids in boards:
        assert len(ids) == BOARD_SIZE, "board has wrong size"
        assert len(set(ids)) == BOARD_SIZE, "board repeats a card"
        assert all(0 <= c < n_cards for c in ids), "card id out of range"
    counts = [0] * n_cards
    for ids in boards:
        for c in ids:
            counts[c] += 1
    lo = (BOARD_COUNT * BOARD_SIZE) // n_cards
    hi = -(-(BOARD_COUNT * BOARD_SIZE) // n_cards)
    assert min(counts) >= lo and max(counts) <= hi, "card counts unbalanced"
    sets = [frozenset(ids) for ids in boards]
    assert len(set(sets)) == BOARD_COUNT, "two boards are identical"
    worst = max(len(a & b) for a, b in itertools.combinations(sets, 2))
    assert worst <= MAX_SHARED, "two boards share too many cards"
    return counts, worst


def check_cards(cards):
    assert len(cards) == 54, "the deck has 54 cards"
    names = [c["name"] for c in cards]
    assert len(set(names)) == len(names), "duplicate card name"
    emoji = [c["emoji"] for c in cards if c["emoji"] is not None]
    assert len(set(emoji)) == len(emoji), "two cards share an emoji"
    for e in emoji:
        assert len(e) == 1, "emoji must be a single code point"


def build_boards(n_cards):
    for attempt in range(MAX_ATTEMPTS):
        rng = random.Random(SEED + attempt)
        boards = try_boards(rng, n_cards)
        if boards is not None:
            return boards
    raise SystemExit("gen_catalogue: could not build boards after %d seeds"
                     % MAX_ATTEMPTS)


def main():
    cards = build_cards()
    check_cards(cards)
    boards = build_boards(len(cards))
    counts, worst = check_boards(boards, len(cards))

    catalogue = {
        "version": VERSION,
        "cards": cards,
        "boards": [{"number": i + 1, "ids": ids}
                   for i, ids in enumerate(boards)],
    }
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "catalogue.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    text = json.dumps(catalogue, ensure_ascii=False, indent=2) + "\n"
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("wrote %s: %d cards, %d boards, appearances %d..%d, "
          "max shared %d" % (os.path.relpath(out), len(cards), len(boards),
                             min(counts), max(counts), worst),
          file=sys.stderr)


if __name__ == "__main__":
    main()
