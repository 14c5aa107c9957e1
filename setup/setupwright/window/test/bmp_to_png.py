#!/usr/bin/env python3
"""Turns every 32-bit BMP of a folder (as the window tests write them) into a PNG beside it and removes the BMP.

    bmp_to_png.py FOLDER
"""
import pathlib
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def convert(bmp_path):
    data = bmp_path.read_bytes()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 32:
        raise SystemExit(f"{bmp_path}: {bits}-bit bitmaps are not written by the tests")
    top_down = height < 0
    height = abs(height)
    stride = width * 4
    rows = []
    for y in range(height):
        source = y if top_down else height - 1 - y
        row = data[offset + source * stride: offset + (source + 1) * stride]
        rgb = bytearray(width * 3)
        rgb[0::3] = row[2::4]
        rgb[1::3] = row[1::4]
        rgb[2::3] = row[0::4]
        rows.append(b"\0" + bytes(rgb))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    bmp_path.with_suffix(".png").write_bytes(png)
    bmp_path.unlink()


def main():
    for path in sorted(pathlib.Path(sys.argv[1]).glob("*.bmp")):
        convert(path)


if __name__ == "__main__":
    main()
