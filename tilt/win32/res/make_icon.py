#!/usr/bin/env python3
"""Writes KivTilt.ico: a wheel seen from the front with an arrow to each side, at 16x16 and 32x32, drawn from
code."""
import struct
import sys

RIM = (0x3A, 0x5F, 0xA8, 0xFF)
FACE = (0x1E, 0x2F, 0x55, 0xFF)
GROOVE = (0xE8, 0xEC, 0xF4, 0xFF)
ARROW = (0xF0, 0x8A, 0x24, 0xFF)
CLEAR = (0, 0, 0, 0)


def pixel(size, x, y):
    # Everything is drawn on a 32-unit grid and sampled at the pixel's centre.
    u = (x + 0.5) * 32 / size
    v = (y + 0.5) * 32 / size
    cx, cy = 16.0, 16.0
    # The wheel: an upright ellipse, narrower than tall, as a wheel looks from the front.
    e = ((u - cx) / 7.0) ** 2 + ((v - cy) / 13.0) ** 2
    if e <= 1.0:
        if e >= 0.62:
            return RIM
        if abs(u - cx) <= 1.5 and 8 <= v <= 24 and int(v) % 4 < 2:
            return GROOVE
        return FACE
    # Two arrows, left and right: a shaft at mid-height and a head at the outer end.
    for side in (-1, 1):
        d = (u - cx) * side  # distance outward from the centre on this side
        if 9.5 <= d <= 12 and abs(v - cy) <= 1.5:
            return ARROW
        if 12 <= d <= 16 and abs(v - cy) <= (16 - d) * 1.4:
            return ARROW
    return CLEAR


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up rows
        rows.append(b"".join(bytes((b, g, r, a)) for (r, g, b, a) in (pixel(size, x, y) for x in range(size))))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\x00" * (mask_row * size)  # all opaque; alpha decides
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(path):
    sizes = (16, 32)
    images = [image(s) for s in sizes]
    offset = 6 + 16 * len(sizes)
    entries = b""
    for s, data in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(sizes)) + entries + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "KivTilt.ico")
