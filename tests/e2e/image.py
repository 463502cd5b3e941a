#!/usr/bin/env python3
"""Reads pixels of screen captures for the end-to-end tests.

  image.py pixel FILE X Y                     prints the pixel as RRGGBB
  image.py count FILE X Y W H RRGGBB [TOL]    prints how many pixels of the rectangle are
                                              that colour (each channel within TOL)
  image.py extent FILE X Y W H RRGGBB       prints the first and the last column of the
                                              rectangle holding that colour ("none" if none)
  image.py longest-line FILE X Y W H RRGGBB prints the longest row of the rectangle's pixels
                                              side by side that are not that colour
  image.py scroll-match FILE X Y W H RRGGBB REF REF_RRGGBB [MIN_SCROLL]
      exit 0 when the text in the rectangle (pixels of RRGGBB) is the text of REF (a picture
      of the practice display, text pixels REF_RRGGBB) moved sideways, as a scrolling line
      is some frames later or earlier; prints the shift found or why nothing matched. With
      MIN_SCROLL, the text must also have come at least that many pixels in from the right.

Colours are hex RRGGBB. Coordinates are pixels of FILE.
"""
import struct
import subprocess
import sys
import zlib


class Image:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows  # rows: lists of (r, g, b)

    def at(self, x, y):
        return self.rows[y][x]


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """8-bit, non-interlaced PNG of any colour type; None when it is something else."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(ctype)
    if depth != 8 or interlace != 0 or channels is None:
        return None
    raw = zlib.decompress(idat)
    stride = width * channels
    prev = bytearray(stride)
    rows, i = [], 0
    for _ in range(height):
        filt, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if filt == 1:
                line[x] = (line[x] + a) & 255
            elif filt == 2:
                line[x] = (line[x] + b) & 255
            elif filt == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif filt == 4:
                line[x] = (line[x] + paeth(a, b, c)) & 255
        prev = line
        if ctype == 3:
            rows.append([palette[v] for v in line])
        elif ctype in (0, 4):
            rows.append([(line[x], line[x], line[x]) for x in range(0, stride, channels)])
        else:
            rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
    return Image(width, height, rows)


def read_ppm_from_convert(path):
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    px = ppm[pos:]
    rows = [[tuple(px[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return Image(width, height, rows)


def load(path):
    return read_png(path) or read_ppm_from_convert(path)


def colour(text):
    v = int(text, 16)
    return (v >> 16) & 255, (v >> 8) & 255, v & 255


def close(p, c, tol):
    return all(abs(p[i] - c[i]) <= tol for i in range(3))


def mask(img, x0, y0, w, h, c, tol=0):
    return [[close(img.at(x0 + x, y0 + y), c, tol) for x in range(w)] for y in range(h)]


def scroll_match(live, ref):
    """The shift d with live[y][c - d] == ref[y][c] on every column the two share, when those
    columns hold enough of ref's text; None when no shift fits."""
    h, w = len(ref), len(ref[0])
    cols = [sum(ref[y][x] for y in range(h)) for x in range(w)]
    total = sum(cols)
    if total < 20:
        return None, "the reference shows almost no text (%d pixels)" % total
    first = next(x for x in range(w) if cols[x])
    for d in range(-w, w):
        lo, hi = max(first, d), min(w - 1, w - 1 + d)
        if hi < lo:
            continue
        shared = sum(cols[lo:hi + 1])
        # Enough of the reference's text must be compared for a match to mean anything.
        if shared < 40 or shared * 10 < total * 6:
            continue
        if all(live[y][x - d] == ref[y][x] for y in range(h) for x in range(lo, hi + 1)):
            return d, "matches with the text moved %d pixels left" % d
    return None, "no shift of the reference matches (reference text %d pixels)" % total


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    if cmd == "pixel" and len(argv) == 5:
        r, g, b = load(argv[2]).at(int(argv[3]), int(argv[4]))
        print("%02X%02X%02X" % (r, g, b))
        return 0
    if cmd == "count" and len(argv) in (8, 9):
        img = load(argv[2])
        x, y, w, h = map(int, argv[3:7])
        tol = int(argv[8]) if len(argv) == 9 else 0
        print(sum(map(sum, mask(img, x, y, w, h, colour(argv[7]), tol))))
        return 0
    if cmd == "extent" and len(argv) == 8:
        img = load(argv[2])
        x, y, w, h = map(int, argv[3:7])
        m = mask(img, x, y, w, h, colour(argv[7]))
        cols = [c for c in range(w) if any(m[r][c] for r in range(h))]
        print("%d %d" % (cols[0], cols[-1]) if cols else "none")
        return 0
    if cmd == "longest-line" and len(argv) == 8:
        img = load(argv[2])
        x, y, w, h = map(int, argv[3:7])
        longest = 0
        for row in mask(img, x, y, w, h, colour(argv[7])):
            n = 0
            for background in row:
                n = 0 if background else n + 1
                longest = max(longest, n)
        print(longest)
        return 0
    if cmd == "scroll-match" and len(argv) in (10, 11):
        img = load(argv[2])
        x, y, w, h = map(int, argv[3:7])
        ref_img = load(argv[8])
        w, h = min(w, ref_img.width), min(h, ref_img.height)
        live = mask(img, x, y, w, h, colour(argv[7]))
        ref = mask(ref_img, 0, 0, w, h, colour(argv[9]))
        d, why = scroll_match(live, ref)
        if d is not None and len(argv) == 11:
            first = min((x for row in live for x in range(w) if row[x]), default=w)
            if first > w - int(argv[10]):
                d, why = None, why + ", but only %d pixels in" % (w - first)
        print("%s: %s" % (argv[2].rsplit("/", 1)[-1], why))
        return 0 if d is not None else 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
