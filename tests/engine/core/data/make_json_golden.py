#!/usr/bin/env python3
"""Writes the golden tables of the JSON text forms and the float text, as Python's json and float repr
produce them. Run once from this folder; the outputs are committed beside it.

    float_repr_golden.txt   one line per value: the 16 hex digits of its bits, a space, repr()
    json_golden.jsonl       one line per case: [name, input text, canonical text, file text], written
                            with ensure_ascii so the line is plain ASCII
"""
import json
import math
import random
import struct

rng = random.Random(20261214)


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def float_text(x):
    if math.isnan(x):
        return "NaN"
    if math.isinf(x):
        return "Infinity" if x > 0 else "-Infinity"
    return repr(x)


def write_floats():
    values = [0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.3, 1 / 3, 2 / 3, math.pi, math.e,
              float("inf"), float("-inf"), float("nan"),
              5e-324, 2.2250738585072014e-308, 2.225073858507201e-308, 1.7976931348623157e308,
              2.0 ** 53, 2.0 ** 53 + 2, 2.0 ** 63, 2.0 ** 64, 9.2e18, 123456.789, 1e22, 1e23]
    for e in range(-30, 31):
        for m in (1.0, 1.5, 9.999999999999999, 9.5, 2.5, 1.0000000000000002):
            values.append(m * 10.0 ** e)
    for e in range(-6, 20):
        values.append(float("1e%d" % e))
        values.append(float("9.87654321e%d" % e))
    for _ in range(4000):  # random bit patterns over the whole range
        x = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
        if not math.isnan(x):
            values.append(x)
    for _ in range(3000):  # values of everyday size: measures, scores, coordinates
        values.append(rng.uniform(-1000, 1000))
        values.append(round(rng.uniform(0, 1), rng.randint(1, 6)))
        values.append(rng.random() * 10.0 ** rng.randint(-8, 20))
    with open("float_repr_golden.txt", "w") as out:
        for x in values:
            out.write("%016x %s\n" % (bits(x), float_text(x)))


def random_text(length):
    pools = [
        "abcdefghijklmnopqrstuvwxyz ABC0123456789",
        "\"\\/\b\f\n\r\t",
        "".join(chr(c) for c in range(0x00, 0x20)) + "\x7f",
        "éüßøÅçñ€£¥©®°±µ¶·",
        "\u2028\u2029\u00a0\u200b\ufeff\ufffd\uffff",
        "日本語中文한국어العربيةעברית",
        "\U0001F600\U0001F680\U00010000\U0010FFFF\U0001D11E",
        "e\u0301a\u0308",
    ]
    return "".join(rng.choice(rng.choice(pools)) for _ in range(length))


def random_number():
    kind = rng.randrange(4)
    if kind == 0:
        return rng.randint(-10 ** 6, 10 ** 6)
    if kind == 1:
        return rng.randint(-2 ** 63, 2 ** 63 - 1)
    if kind == 2:
        return rng.uniform(-1e6, 1e6)
    return struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]


def random_value(depth):
    kind = rng.randrange(9 if depth < 6 else 5)
    if kind == 0:
        return rng.choice([True, False, None])
    if kind in (1, 2):
        x = random_number()
        return 0.0 if isinstance(x, float) and math.isnan(x) else x
    if kind in (3, 4):
        return random_text(rng.randrange(0, 12))
    if kind in (5, 6):
        return [random_value(depth + 1) for _ in range(rng.randrange(0, 5))]
    return {random_text(rng.randrange(0, 6)): random_value(depth + 1) for _ in range(rng.randrange(0, 5))}


def cases():
    yield "every escape class", "\"\\/\b\f\n\r\t\x00\x01\x0b\x1f\x7f é\u2028\U0001F600"
    yield "control characters", "".join(chr(c) for c in range(0x20))
    yield "astral characters", "\U0001F600\U00010000\U0010FFFF \U0001D11E"
    yield "non-ASCII keys sort by code point", {"é": 1, "B": 2, "a": 3, "aa": 4, "\U0001F600": 5, "\uffff": 6, "": 7}
    yield "empty containers", {"a": {}, "b": [], "c": [[]], "d": [{}]}
    yield "nested arrays and objects", {"b": [1, 2], "a": "x", "c": {"z": None, "y": [True, False, {"q": [1.5]}]}}
    yield "specials", [float("inf"), float("-inf"), float("nan"), -0.0, 1e16, 1e-5, 2 ** 63]
    value = [1]
    depth = 1
    while depth < 126:  # the reader takes at most 128 open brackets
        if rng.random() < 0.3:
            value, depth = {"k": value, "n": depth}, depth + 1
        else:
            value, depth = [depth, value], depth + 1
    yield "deep nesting", [value]
    for k in range(200):
        yield "random %d" % k, random_value(0)


def write_json():
    with open("json_golden.jsonl", "w") as out:
        for name, value in cases():
            # The input is itself written by json.dumps, in a shape the C++ side must read back.
            source = json.dumps(value, ensure_ascii=rng.random() < 0.5, indent=rng.choice([None, 1, 4]))
            canonical = json.dumps(value, sort_keys=True)
            file_text = json.dumps(value, indent=2, ensure_ascii=False)
            out.write(json.dumps([name, source, canonical, file_text]) + "\n")


write_floats()
write_json()
