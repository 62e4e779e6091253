#!/usr/bin/env python3
"""Writes KivScroll.ico: a 32x32 icon of a wheel with three notches and a long arrow, drawn from code."""
import argparse
import struct
import sys

SIZE = 32


def pixel(x, y):
    cx, cy = 15.5, 15.5
    dx, dy = x - cx, y - cy
    r2 = dx * dx + dy * dy
    if 12.5 ** 2 <= r2 <= 15.5 ** 2:
        return (0x3A, 0x5F, 0xA8, 0xFF)  # rim
    if 9 <= x <= 22 and y in (9, 13, 17):
        return (0xE8, 0xEC, 0xF4, 0xFF)  # notches
    if 14 <= x <= 17 and 6 <= y <= 24:
        return (0xF0, 0x8A, 0x24, 0xFF)  # arrow shaft
    if 20 <= y <= 26 and abs(x - 15.5) <= (26 - y):
        return (0xF0, 0x8A, 0x24, 0xFF)  # arrow head
    if r2 < 12.5 ** 2:
        return (0x1E, 0x2F, 0x55, 0xFF)  # face
    return (0, 0, 0, 0)


def icon():
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up rows
        rows.append(b"".join(bytes((b, g, r, a)) for (r, g, b, a) in (pixel(x, y) for x in range(SIZE))))
    xor = b"".join(rows)
    and_mask = b"\x00" * (SIZE * 4)  # 32 bits per row, all opaque; alpha decides
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return icondir + entry + image


def main():
    parser = argparse.ArgumentParser(description="Writes the 32x32 icon of KivScroll.")
    parser.add_argument("path", nargs="?", default="KivScroll.ico", help="the icon file to write (KivScroll.ico)")
    args = parser.parse_args()
    try:
        with open(args.path, "wb") as f:
            f.write(icon())
    except OSError as error:
        print(f"make_icon.py: cannot write {args.path!r}: {error.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
