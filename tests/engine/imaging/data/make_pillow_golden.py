"""Writes pillow_golden.txt: resampling, block reduction and thumbnails as Pillow computes them.

Run once with Debian's Pillow 9.4 (python3-pil) from the repository root:
    /usr/bin/python3 tests/engine/imaging/data/make_pillow_golden.py
The source images are not stored: both this script and the tests make them from a seed with the same
32-bit linear congruential generator, so only the expected output bytes are committed.

Line forms (fields separated by single spaces, "-" for an absent box or gap):
    R bands width height kind seed outWidth outHeight filter box gap hex   (resize)
    D bands width height kind seed xFactor yFactor box hex                 (reduce)
    T bands width height kind seed maxWidth maxHeight outWidth outHeight hex   (thumbnail; "-" when unchanged)
Real box values and gaps are written with repr(), so they read back as the same doubles.
"""
import random
import sys
from pathlib import Path

from PIL import Image

FILTERS = {
    "box": Image.Resampling.BOX,
    "bilinear": Image.Resampling.BILINEAR,
    "hamming": Image.Resampling.HAMMING,
    "bicubic": Image.Resampling.BICUBIC,
    "lanczos": Image.Resampling.LANCZOS,
}


def pattern(kind, seed, width, height, bands):
    """Kind 0 is noise; kind 1 is a sawtooth ramp with a little noise (smooth areas and hard edges)."""
    s = seed & 0xFFFFFFFF
    out = bytearray(width * height * bands)
    i = 0
    for y in range(height):
        for x in range(width):
            for b in range(bands):
                s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
                if kind == 0:
                    out[i] = s >> 24
                else:
                    out[i] = ((x * 37 + y * 23) // 4 + b * 60 + (s >> 30)) & 0xFF
                i += 1
    return bytes(out)


def image(bands, width, height, kind, seed):
    return Image.frombytes("L" if bands == 1 else "RGB", (width, height),
                           pattern(kind, seed, width, height, bands))


def text_box(box):
    return "-" if box is None else ",".join(repr(v) for v in box)


def main():
    rng = random.Random(20261214)
    lines = []

    def resize(bands, w, h, kind, seed, W, H, name, box=None, gap=None):
        out = image(bands, w, h, kind, seed).resize((W, H), FILTERS[name], box=box, reducing_gap=gap)
        assert out.size == (W, H)
        lines.append(f"R {bands} {w} {h} {kind} {seed} {W} {H} {name} {text_box(box)} "
                     f"{'-' if gap is None else repr(gap)} {out.tobytes().hex()}")

    def reduce(bands, w, h, kind, seed, fx, fy, box=None):
        out = image(bands, w, h, kind, seed).reduce((fx, fy), box=box)
        lines.append(f"D {bands} {w} {h} {kind} {seed} {fx} {fy} {text_box(box)} {out.tobytes().hex()}")

    def thumbnail(bands, w, h, kind, seed, mx, my):
        source = image(bands, w, h, kind, seed)
        im = source.copy()
        im.thumbnail((mx, my))
        pixels = "-" if im.tobytes() == source.tobytes() else im.tobytes().hex()
        lines.append(f"T {bands} {w} {h} {kind} {seed} {mx} {my} {im.width} {im.height} {pixels}")

    # Every filter, both band counts, shrinking and enlarging, with and without boxes.
    for name in FILTERS:
        for bands in (1, 3):
            for _ in range(12):
                w, h = rng.randint(1, 61), rng.randint(1, 47)
                W, H = rng.randint(1, 19), rng.randint(1, 15)
                box = None
                if rng.random() < 0.5:
                    l, r = sorted(rng.uniform(0, w) for _ in range(2))
                    t, b = sorted(rng.uniform(0, h) for _ in range(2))
                    box = (l, t, r, b)
                resize(bands, w, h, rng.randint(0, 1), rng.randint(0, 2**32 - 1), W, H, name, box)

    # Reducing gaps from 1.0 to 3.0 on large reductions, with and without boxes.
    for name in FILTERS:
        for bands in (1, 3):
            for _ in range(6):
                w, h = rng.randint(40, 331), rng.randint(40, 257)
                W, H = rng.randint(1, 19), rng.randint(1, 17)
                gap = rng.choice([1.0, 1.5, 2.0, 2.5, 3.0, round(rng.uniform(1.0, 3.0), 3)])
                box = None
                if rng.random() < 0.5:
                    l, r = rng.uniform(0, w / 3), rng.uniform(2 * w / 3, w)
                    t, b = rng.uniform(0, h / 3), rng.uniform(2 * h / 3, h)
                    box = (l, t, r, b)
                resize(bands, w, h, rng.randint(0, 1), rng.randint(0, 2**32 - 1), W, H, name, box, gap)

    # Extreme ratios, degenerate sizes and whole-pixel boxes.
    for name in FILTERS:
        resize(3, 1000, 2, 0, 7, 3, 2, name)
        resize(1, 2, 1000, 0, 8, 1, 3, name, gap=3.0)
        resize(3, 1, 1, 0, 9, 37, 3, name)
        resize(1, 3, 3, 1, 10, 41, 1, name)
        resize(3, 997, 5, 0, 11, 1, 1, name, gap=2.0)
        resize(1, 17, 13, 0, 12, 17, 13, name, (0.0, 0.0, 17.0, 13.0))
        resize(3, 17, 13, 0, 13, 17, 13, name, (1.0, 2.0, 16.0, 13.0))
        resize(1, 30, 30, 0, 14, 5, 5, name, (10.0, 10.0, 10.0, 20.0))

    # Block reduction: every factor pair up to 7 with ragged edges, boxes, and factor 1 (a crop).
    for bands in (1, 3):
        for _ in range(24):
            w, h = rng.randint(1, 41), rng.randint(1, 37)
            fx, fy = rng.randint(1, 7), rng.randint(1, 7)
            box = None
            if rng.random() < 0.5:
                l, r = sorted(rng.randint(0, w) for _ in range(2))
                t, b = sorted(rng.randint(0, h) for _ in range(2))
                if l < r and t < b:
                    box = (l, t, r, b)
            reduce(bands, w, h, rng.randint(0, 1), rng.randint(0, 2**32 - 1), fx, fy, box)
    for f in range(1, 6):
        reduce(3, 23, 19, 0, 100 + f, f, f)
    reduce(1, 50, 3, 0, 200, 9, 2)

    # Tall images whose output rows are resampled in several bands of source rows.
    resize(1, 40, 400, 0, 300, 7, 190, "lanczos")
    resize(3, 30, 300, 1, 301, 4, 140, "bicubic")
    resize(1, 10, 200, 0, 302, 3, 400, "lanczos")
    resize(3, 9, 700, 0, 303, 2, 90, "hamming", (0.5, 3.25, 8.0, 690.5))
    resize(1, 12, 900, 1, 304, 5, 100, "bilinear", gap=1.5)

    for bands, w, h, mx, my in [(3, 400, 300, 40, 40), (3, 300, 400, 40, 40), (1, 1000, 10, 10, 10),
                                (3, 97, 61, 50, 50), (1, 61, 97, 13, 64), (3, 300, 200, 400, 400),
                                (3, 255, 170, 32, 32)]:
        thumbnail(bands, w, h, 0, w * h, mx, my)

    out = Path(__file__).with_name("pillow_golden.txt")
    out.write_text("\n".join(lines) + "\n")
    print(f"{len(lines)} cases, {out.stat().st_size} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
