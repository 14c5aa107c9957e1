#!/usr/bin/env python3
"""Writes the product icon that the installer and the uninstaller carry: one .ico file with 32-bit images
(alpha) of 16, 24, 32, 48, 64, 128 and 256 pixels.

    make_icon.py OUTPUT.ico

The picture is drawn from a few shapes, in the window's own colours: a dark rounded tile with an accent arrow
that points down into a tray. Every pixel is the mean of a few samples, so the edges are smooth at each size.
"""
import struct
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256)
TILE = (0x26, 0x26, 0x26)
EDGE = (0x89, 0x7C, 0x55)
ACCENT = (0xFF, 0xE3, 0x95)


def rounded_box(u, v, left, top, right, bottom, radius):
    """Whether (u, v) lies inside the rounded rectangle."""
    cx = min(max(u, left + radius), right - radius)
    cy = min(max(v, top + radius), bottom - radius)
    return left <= u <= right and top <= v <= bottom and (u - cx) ** 2 + (v - cy) ** 2 <= radius * radius


def colour_at(u, v):
    """RGBA at a point of the unit square, (0, 0) top left; None outside the tile."""
    if not rounded_box(u, v, 0.04, 0.04, 0.96, 0.96, 0.2):
        return None
    if not rounded_box(u, v, 0.08, 0.08, 0.92, 0.92, 0.17):
        return EDGE
    # The arrow: a shaft and a head pointing down.
    if 0.43 <= u <= 0.57 and 0.2 <= v <= 0.5:
        return ACCENT
    if 0.5 <= v <= 0.66 and abs(u - 0.5) <= (0.66 - v) * 1.2:
        return ACCENT
    # The tray: a floor and two short walls.
    if 0.24 <= u <= 0.76 and 0.72 <= v <= 0.79:
        return ACCENT
    if (0.24 <= u <= 0.31 or 0.69 <= u <= 0.76) and 0.58 <= v <= 0.79:
        return ACCENT
    return TILE


def pixel(size, x, y, samples):
    red = green = blue = covered = 0
    for sy in range(samples):
        for sx in range(samples):
            c = colour_at((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
            if c is None:
                continue
            red += c[0]
            green += c[1]
            blue += c[2]
            covered += 1
    if covered == 0:
        return (0, 0, 0, 0)
    return (red // covered, green // covered, blue // covered, covered * 255 // (samples * samples))


def image(size):
    samples = 4 if size <= 64 else 2
    rows = []
    for y in reversed(range(size)):  # bitmaps are stored bottom row first
        row = bytearray()
        for x in range(size):
            red, green, blue, alpha = pixel(size, x, y, samples)
            row += bytes((blue, green, red, alpha))
        rows.append(bytes(row))
    xor = b"".join(rows)
    mask_stride = ((size + 31) // 32) * 4
    and_mask = bytes(mask_stride * size)  # the alpha channel decides; the mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main():
    images = [image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        # A width or height of 256 is written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
