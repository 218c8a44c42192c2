#!/usr/bin/env python3
"""Compares two sets of screen pictures pixel for pixel.

    scripts/compare-screens.py BEFORE_DIR AFTER_DIR

Both folders hold the NAME.bmp pictures that build/default/tests/loteria_screens OUTDIR writes
(every screen of the game, drawn on the simulated clock, so the same code gives the same
pixels). For each picture it prints "same", or how many pixels differ, the box they lie in and
the largest difference of a colour channel. Exits 1 when any picture differs or is missing.
"""
import os
import struct
import sys


def read_bmp(path):
    """(width, height, rows of (r, g, b) bytes) of an uncompressed 24- or 32-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    if bpp not in (24, 32) or width <= 0 or height == 0:
        raise ValueError(f"{path}: a {bpp}-bit picture of {width}x{height}, not one read here")
    step = bpp // 8
    stride = (width * step + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        row = data[start:start + width * step]
        if len(row) < width * step:
            raise ValueError(f"{path}: cut short")
        # Blue, green, red (and alpha, ignored: the pictures are opaque).
        rows.append(bytes(b for i in range(0, len(row), step) for b in (row[i + 2], row[i + 1], row[i])))
    if height > 0:
        rows.reverse()  # stored bottom row first
    return width, abs(height), rows


def compare(before, after):
    wb, hb, rb = read_bmp(before)
    wa, ha, ra = read_bmp(after)
    if (wb, hb) != (wa, ha):
        return f"size {wb}x{hb} became {wa}x{ha}"
    count, box, worst = 0, None, 0
    for y in range(hb):
        if rb[y] == ra[y]:
            continue
        for x in range(wb):
            a, b = rb[y][3 * x:3 * x + 3], ra[y][3 * x:3 * x + 3]
            if a != b:
                count += 1
                worst = max(worst, max(abs(p - q) for p, q in zip(a, b)))
                box = (x, y, x, y) if box is None else (
                    min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    if count == 0:
        return None
    return (f"{count} pixels differ, within x {box[0]}..{box[2]}, y {box[1]}..{box[3]}, "
            f"by up to {worst} in a channel")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before_dir, after_dir = sys.argv[1:]
    names = sorted({n for d in (before_dir, after_dir) for n in os.listdir(d) if n.endswith(".bmp")})
    if not names:
        print("compare-screens: no pictures to compare", file=sys.stderr)
        return 2
    differ = 0
    for name in names:
        before, after = os.path.join(before_dir, name), os.path.join(after_dir, name)
        if not (os.path.exists(before) and os.path.exists(after)):
            print(f"{name[:-4]}: only in {before_dir if os.path.exists(before) else after_dir}")
            differ += 1
            continue
        result = compare(before, after)
        print(f"{name[:-4]}: {result or 'same'}")
        differ += result is not None
    print(f"{len(names) - differ} of {len(names)} pictures the same")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
