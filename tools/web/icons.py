#!/usr/bin/env python3
"""Draws the home-screen icons of the web page from our own artwork: the owl of the animals cards on the
page's theme colour, in the sizes phones ask for.  Usage: icons.py RESOURCE_DIR OUT_DIR

Writes icon-192.png, icon-512.png (the owl on a rounded square), icon-maskable-512.png (the owl inside
the central circle a launcher may crop to, on a full square) and apple-touch-icon.png (180, full square:
the phone rounds it itself).  Python's standard library only: a small PNG reader and writer."""
import os
import struct
import sys
import zlib

ARTWORK = 'images/animals/owl@4x.png'
# The page's theme colour (manifest and page), as RGB.
BACKGROUND = (0xFF, 0xD8, 0x4D)
# Share of the icon's side the owl takes: plain icons, and maskable ones whose safe zone is the circle
# of 80 % of the side (the owl's own margins keep it inside).
ART_SHARE = 0.84
MASKABLE_SHARE = 0.66
CORNER_SHARE = 0.18  # corner radius of the plain icons' rounded square

ICONS = [
    ('icon-192.png', 192, ART_SHARE, True),
    ('icon-512.png', 512, ART_SHARE, True),
    ('icon-maskable-512.png', 512, MASKABLE_SHARE, False),
    ('apple-touch-icon.png', 180, ART_SHARE, False),
]


def read_png(path):
    """RGBA rows of an 8-bit PNG (grey, RGB, palette, grey+alpha, RGBA; not interlaced)."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    at, idat, palette, trns = 8, b'', None, None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            width, height, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'tRNS':
            trns = body
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    if depth != 8 or interlace:
        raise ValueError(path + ': only 8-bit, non-interlaced PNGs')
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        out = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if ctype == 3:
                r, g, b = palette[px[0]]
                alpha = trns[px[0]] if trns and px[0] < len(trns) else 255
                out.append((r, g, b, alpha))
            elif ctype == 2:
                out.append((px[0], px[1], px[2], 255))
            elif ctype == 6:
                out.append(tuple(px))
            elif ctype == 0:
                out.append((px[0], px[0], px[0], 255))
            else:
                out.append((px[0], px[0], px[0], px[1]))
        rows.append(out)
    return width, height, rows


def write_png(path, size, rows):
    raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(png)
    os.replace(tmp, path)


def icon(art, size, share, rounded):
    """The artwork scaled into the centre of a `size` square on the background (box filter)."""
    w, h, src = art
    box = size * share
    scale = box / max(w, h)
    ox, oy = (size - w * scale) / 2, (size - h * scale) / 2
    step = 1 / scale  # source pixels per icon pixel
    radius = size * CORNER_SHARE
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # Outside the rounded square: transparent.
            if rounded:
                dx = max(radius - x - 0.5, x + 0.5 - (size - radius), 0)
                dy = max(radius - y - 0.5, y + 0.5 - (size - radius), 0)
                if dx * dx + dy * dy > radius * radius:
                    row.append((0, 0, 0, 0))
                    continue
            r, g, b = BACKGROUND
            sx0, sy0 = (x - ox) * step, (y - oy) * step
            if -step < sx0 < w and -step < sy0 < h:
                acc = [0.0, 0.0, 0.0, 0.0]
                n = 0
                for j in range(2):
                    for i in range(2):
                        sx, sy = int(sx0 + (i + 0.5) * step / 2), int(sy0 + (j + 0.5) * step / 2)
                        n += 1
                        if 0 <= sx < w and 0 <= sy < h:
                            p = src[sy][sx]
                            a = p[3] / 255
                            acc[0] += p[0] * a
                            acc[1] += p[1] * a
                            acc[2] += p[2] * a
                            acc[3] += a
                a = acc[3] / n
                r = round(acc[0] / n + r * (1 - a))
                g = round(acc[1] / n + g * (1 - a))
                b = round(acc[2] / n + b * (1 - a))
            row.append((min(r, 255), min(g, 255), min(b, 255), 255))
        rows.append(row)
    return rows


def main():
    resources, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    art = read_png(os.path.join(resources, ARTWORK))
    for name, size, share, rounded in ICONS:
        write_png(os.path.join(out, name), size, icon(art, size, share, rounded))


if __name__ == '__main__':
    main()
