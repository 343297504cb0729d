"""Writes metrics_golden.txt: the photo measures computed with Pillow's resampling and gray conversion.

Run once with Debian's Pillow 9.4 (python3-pil) from the repository root:
    /usr/bin/python3 tests/engine/selection/data/make_metrics_golden.py
Images are made from a seed exactly as tests/support/image_fixtures.cpp makes them (see
tests/engine/imaging/data/make_pillow_golden.py). One line per image:
    width height kind seed sharpness exposure dhash red,green,blue
with the two measures written by repr().
"""
import sys
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "core" / "data"))
from make_pillow_golden import pattern  # noqa: E402


def pairwise_sum(values):
    n = len(values)
    if n < 8:
        total = 0.0
        for v in values:
            total += v
        return total
    if n <= 128:
        s = list(values[:8])
        i = 8
        while i + 8 <= n:
            for k in range(8):
                s[k] += values[i + k]
            i += 8
        total = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]))
        for v in values[i:]:
            total += v
        return total
    half = n // 2 // 8 * 8
    return pairwise_sum(values[:half]) + pairwise_sum(values[half:])


def resampled(im, size):
    return im if im.size == size else im.resize(size, Image.Resampling.BICUBIC)


def metrics(im):
    g = resampled(im, (128, 128)).convert("L")
    px = g.load()
    lap = [float(4 * px[x, y] - px[x, y - 1] - px[x, y + 1] - px[x - 1, y] - px[x + 1, y])
           for y in range(1, 127) for x in range(1, 127)]
    mean = pairwise_sum(lap) / len(lap)
    sharpness = pairwise_sum([(v - mean) * (v - mean) for v in lap]) / len(lap)
    exposure = sum(1 for v in g.getdata() if 16 <= v <= 241) / (128 * 128)
    h = resampled(im, (9, 8)).convert("L").load()
    bits = 0
    for r in range(8):
        for c in range(8):
            if h[c + 1, r] > h[c, r]:
                bits |= 1 << (8 * r + c)
    colour = resampled(im, (1, 1)).getpixel((0, 0))
    return float("%.2f" % sharpness), float("%.3f" % exposure), "%016x" % bits, colour


def main():
    lines = []
    for w, h, kind, seed in [(128, 128, 0, 1), (128, 128, 1, 2), (9, 8, 0, 3), (9, 8, 1, 4), (1, 1, 0, 5),
                             (200, 150, 1, 6), (150, 200, 0, 7), (37, 91, 1, 8), (640, 480, 1, 9), (129, 127, 1, 10),
                             (300, 17, 0, 11), (64, 64, 1, 12), (1000, 750, 1, 13), (2, 3, 0, 14)]:
        im = Image.frombytes("RGB", (w, h), pattern(kind, seed, w, h, 3))
        sharpness, exposure, dhash, colour = metrics(im)
        lines.append(f"{w} {h} {kind} {seed} {sharpness!r} {exposure!r} {dhash} {','.join(map(str, colour))}")
    out = Path(__file__).with_name("metrics_golden.txt")
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
