#!/usr/bin/env python3
"""Reads what the program played (SDL's disk audio output) for the end-to-end tests.

  sound.py heard FILE          exit 0 when any sample is not silence
  sound.py quiet-end FILE MS   exit 0 when the file holds at least MS milliseconds and they
                               are silence, as after the last sound has ended
  sound.py strokes FILE        prints how many strokes were played
  sound.py spacing FILE        prints the median time between strokes in milliseconds

FILE holds signed 16-bit little-endian mono samples at 44100 Hz; silence is zeros. A stroke
starts where a sample is louder than LOUD after at least GAP_MS of samples that are not.
"""
import array
import os
import sys

RATE = 44100
LOUD = 1000
GAP_MS = 50


def samples(path, skip_bytes=0):
    data = array.array("h")
    with open(path, "rb") as f:
        f.seek(skip_bytes)
        raw = f.read()
    data.frombytes(raw[: len(raw) // 2 * 2])
    if sys.byteorder != "little":
        data.byteswap()
    return data


def heard(path):
    with open(path, "rb") as f:
        return any(f.read().strip(b"\0"))


def quiet_end(path, ms):
    size = os.path.getsize(path)
    want = RATE * ms // 1000 * 2
    if size < want:
        return False
    return not any(samples(path, size - want))


def stroke_starts(path):
    gap = RATE * GAP_MS // 1000
    starts, quiet = [], gap
    for i, s in enumerate(samples(path)):
        if abs(s) > LOUD:
            if quiet >= gap:
                starts.append(i)
            quiet = 0
        else:
            quiet += 1
    return starts


def main(argv):
    if len(argv) == 3 and argv[1] == "heard":
        return 0 if heard(argv[2]) else 1
    if len(argv) == 4 and argv[1] == "quiet-end":
        return 0 if quiet_end(argv[2], int(argv[3])) else 1
    if len(argv) == 3 and argv[1] == "strokes":
        print(len(stroke_starts(argv[2])))
        return 0
    if len(argv) == 3 and argv[1] == "spacing":
        starts = stroke_starts(argv[2])
        if len(starts) < 2:
            print("none")
            return 1
        gaps = sorted(b - a for a, b in zip(starts, starts[1:]))
        print(round(gaps[len(gaps) // 2] * 1000 / RATE))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
