"""Reads 8-bit PNG files (RGB or RGBA, not interlaced), as Chromium's screenshots and the
native renderer write them, into rows of RGB tuples."""

import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgb(data):
    """(width, height, rows): rows[y] is a bytes-like of width*3 RGB values."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, bytearray(), None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(bytes(idat))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise ValueError(f"bad PNG filter {kind}")
        previous = line
        rows.append(line if channels == 3 else bytes(b for j, b in enumerate(line) if j % 4 != 3))
    return width, height, rows


def region_difference(a, b, box, far=48):
    """Over box (x, y, w, h) of two decoded images: the mean per-channel difference, and the
    share of channel values that differ by more than `far` (edges rasterized a pixel apart)."""
    x, y, w, h = box
    total, off = 0, 0
    for row in range(y, y + h):
        line_a = a[2][row][x * 3:(x + w) * 3]
        line_b = b[2][row][x * 3:(x + w) * 3]
        for va, vb in zip(line_a, line_b):
            d = abs(va - vb)
            total += d
            off += d > far
    count = w * h * 3
    return total / count, off / count


def mask_difference(a, b, box, level=235):
    """Over box (x, y, w, h): the share of pixels that are near-white (text drawn over a scene)
    in one image and not in the other."""
    x, y, w, h = box
    differ = 0
    for row in range(y, y + h):
        line_a = a[2][row]
        line_b = b[2][row]
        for px in range(x, x + w):
            white_a = min(line_a[px * 3:px * 3 + 3]) >= level
            white_b = min(line_b[px * 3:px * 3 + 3]) >= level
            differ += white_a != white_b
    return differ / (w * h)
