#!/usr/bin/env python3
"""Writes the setup programs' icon: a 16x16 and a 32x32 image (32-bit with alpha) in one .ico file.

    make_icon.py OUTPUT.ico

The picture is drawn here from a few shapes, so the icon needs no image file in the tree.
"""
import struct
import sys

BACKGROUND = (0x2B, 0x57, 0x9A)  # a deep blue tile
MARK = (0xF2, 0xF4, 0xF7)        # a light card with a folded corner


def pixel(size, x, y):
    """RGBA of one pixel; (0, 0) is the top left."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    # Rounded tile.
    r = 0.18
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    # A card: a rectangle with its upper right corner folded away.
    left, right, top, bottom, fold = 0.28, 0.72, 0.2, 0.8, 0.16
    if left <= u <= right and top <= v <= bottom and (right - u) + (v - top) >= fold:
        # Two lines on the card.
        if 0.36 <= u <= 0.64 and (0.5 <= v <= 0.56 or 0.64 <= v <= 0.7):
            return BACKGROUND + (0xFF,)
        return MARK + (0xFF,)
    return BACKGROUND + (0xFF,)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bitmaps are stored bottom row first
        row = b""
        for x in range(size):
            red, green, blue, alpha = pixel(size, x, y)
            row += bytes((blue, green, red, alpha))
        rows.append(row)
    xor = b"".join(rows)
    mask_stride = ((size + 31) // 32) * 4
    and_mask = bytes(mask_stride * size)  # alpha decides; the mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main():
    sizes = (16, 32)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
