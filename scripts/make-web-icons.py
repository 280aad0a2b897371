#!/usr/bin/env python3
"""Draws the page's icons: a target of rings on the game's dark ground, as PNG files.

    scripts/make-web-icons.py OUT_DIR

Writes icon-192.png and icon-512.png. The rings keep inside the middle 80 %, so the icon also
serves as a maskable one (the launcher may cut it to a circle or a rounded square).
"""
import math
import struct
import sys
import zlib

GROUND = (16, 20, 24)
RINGS = [(0.40, (242, 177, 52)), (0.31, (16, 20, 24)), (0.25, (242, 177, 52)), (0.16, (16, 20, 24)),
         (0.10, (222, 58, 44))]


def pixel(x, y, size):
    # Four samples a pixel smooth the rings' edges.
    total = [0, 0, 0]
    for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
        r = math.hypot((x + sx) / size - 0.5, (y + sy) / size - 0.5)
        colour = GROUND
        for radius, ring in RINGS:
            if r <= radius:
                colour = ring
        total = [t + c for t, c in zip(total, colour)]
    return bytes(round(t / 4) for t in total)


def png(size):
    rows = b"".join(b"\0" + b"".join(pixel(x, y, size) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-web-icons.py OUT_DIR")
    for size in (192, 512):
        with open(f"{sys.argv[1]}/icon-{size}.png", "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
