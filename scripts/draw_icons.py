#!/usr/bin/env python3
"""Draws the program icon at every size it is installed at: resources/tinct_<size>.png.

The icon is a dark frame around a 4 x 4 grid of cells running from the lightest sky-blue shade
in the top-left corner through the ramp to red in the bottom-right, crossed by a white stroke
along the other diagonal: one ramp swapped for another. Everything is measured in fractions of
the size, so the 16 and 32 pixel icons the window carries and the larger ones the desktop picks
from are the same drawing. Needs only Python 3; run from anywhere:

    scripts/draw_icons.py
"""

import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 48, 128, 256)

FRAME = (40, 40, 40)
STROKE = (255, 255, 255)
# Cell (row, column) takes the shade row + column: four of sky-blue, then three of red.
SHADES = (
    (199, 220, 250),
    (163, 197, 247),
    (126, 174, 245),
    (90, 151, 242),
    (246, 69, 84),
    (222, 44, 58),
    (161, 32, 42),
)


def pixel(size, x, y):
    frame = max(1, size // 32)
    if min(x, y) < frame or max(x, y) >= size - frame:
        return FRAME
    stroke = max(1, 3 * size // 32)
    if size - stroke < x + y <= size:
        return STROKE
    cell = size // 4
    return SHADES[min(3, y // cell) + min(3, x // cell)]


def png(size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(size, x, y)) for x in range(size)) for y in range(size)
    )
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(rows, 9))
        + chunk(b"IEND", b"")
    )


def main():
    out = Path(__file__).resolve().parent.parent / "resources"
    for size in SIZES:
        (out / f"tinct_{size}.png").write_bytes(png(size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
