#!/usr/bin/env python3
"""Draws the program's icon (the shapes of velmora7-import.svg) into the 48-pixel
PNG of the Linux desktop and the multi-size icon of the Windows program.

    app/icon/make-icon.py

The results are committed; run this again only when the icon changes. Python's
standard library only: the shapes are few, so they are drawn here point by
point with 4 x 4 samples a pixel instead of with an image library."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def rounded_rect(x, y, w, h, r):
    def inside(px, py):
        if not (x <= px <= x + w and y <= py <= y + h):
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def polygon(points):
    def inside(px, py):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# The shapes of velmora7-import.svg, in painting order, on a 256 x 256 canvas.
SHAPES = [
    (rounded_rect(8, 8, 240, 240, 44), colour("#1E6B46")),
    (rounded_rect(60, 32, 136, 192, 18), colour("#FFFFFF")),
    (circle(104, 134, 30), colour("#141414")),
    (circle(152, 134, 30), colour("#141414")),
    (polygon([(75, 141), (181, 141), (128, 64)]), colour("#141414")),
    (polygon([(128, 130), (104, 190), (152, 190)]), colour("#141414")),
    (circle(196, 196, 42), colour("#E2B33C")),
    (polygon([(176, 174), (217, 174), (217, 184), (199, 222), (187, 222), (204, 184), (176, 184)]),
     colour("#3A2A00")),
]


def render(size):
    """Rows of (r, g, b, a) pixels, premultiplied colours averaged over the samples."""
    samples = 4
    scale = 256 / size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    px = (x + (sx + 0.5) / samples) * scale
                    py = (y + (sy + 0.5) / samples) * scale
                    pixel = None
                    for inside, rgb in SHAPES:
                        if inside(px, py):
                            pixel = rgb
                    if pixel:
                        total[0] += pixel[0]
                        total[1] += pixel[1]
                        total[2] += pixel[2]
                        total[3] += 1
            n = samples * samples
            alpha = total[3] / n
            if total[3]:
                rgb = [round(c / total[3]) for c in total[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], round(alpha * 255)))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """An icon image in the bitmap form every version of Windows reads."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colours + bytes(mask)


def ico(images):
    entries = b""
    data = b""
    offset = 6 + 16 * len(images)
    for size, blob in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        data += blob
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + entries + data


def main():
    with open(os.path.join(HERE, "velmora7-import-48.png"), "wb") as f:
        f.write(png(render(48)))
    images = [(s, dib(render(s))) for s in (16, 24, 32, 48)] + [(256, png(render(256)))]
    with open(os.path.join(HERE, "..", "windows", "velmora7-import.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
