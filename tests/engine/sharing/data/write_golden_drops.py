#!/usr/bin/env python3
"""Writes the golden drop files beside it, once, as a friend's upload page would: from the format's own
description, on the `cryptography` package (Debian's python3-cryptography), apart from the engine's
reader. The tests open the files it wrote and compare with expected.json; they never run this script.

Everything random is fixed here (keys, nonces, content keys), so that running it again writes the same
files: python3 tests/engine/sharing/data/write_golden_drops.py
"""
import base64
import hashlib
import json
import os
import struct

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

MAGIC = b"QDROP1"
HKDF_INFO = b"rirazovar-drop-header-v1"
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def point(key):
    return key.public_key().public_bytes(serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint)


def content(size, seed):
    return bytes((i * 7 + seed + i // 13) % 256 for i in range(size))


LINK_KEY = ec.derive_private_key(0x5EED_0F_A11_D80F5_C0FFEE_0123456789ABCDEF_FEDCBA9876543210, ec.SECP256R1())
DROP_ID = bytes(range(0x40, 0x50))


def write(name, file_id, writer_scalar, header_nonce, content_key, plain, record, chunk_size, ensure_ascii=True):
    writer = ec.derive_private_key(writer_scalar, ec.SECP256R1())
    shared = writer.exchange(ec.ECDH(), LINK_KEY.public_key())
    header_key = HKDF(algorithm=hashes.SHA256(), length=32, salt=DROP_ID, info=HKDF_INFO).derive(shared)
    text = json.dumps(record, ensure_ascii=ensure_ascii).encode("utf-8")
    sealed = AESGCM(header_key).encrypt(header_nonce, text, MAGIC + DROP_ID + file_id)
    block = point(writer) + header_nonce + sealed
    out = bytearray(MAGIC + struct.pack(">I", len(block)) + block)

    count = max(1, -(-len(plain) // chunk_size))
    aes = AESGCM(content_key)
    for i in range(count):
        piece = plain[i * chunk_size:(i + 1) * chunk_size]
        nonce = b"\0\0\0\0" + struct.pack(">Q", i)
        associated = file_id + struct.pack(">Q", i) + (b"\x01" if i == count - 1 else b"\x00")
        out += aes.encrypt(nonce, piece, associated)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)
    return {
        "file": name,
        "file_id": b64url(file_id),
        "prefix_length": 10 + len(block),
        "length": len(out),
        "content_length": len(plain),
        "content_sha256": hashlib.sha256(plain).hexdigest(),
    }


def main():
    os.makedirs(HERE, exist_ok=True)
    files = []

    # A photo in chunks of 16 bytes, the last one short, with every member of the record; its text keeps
    # non-ASCII characters as they are.
    key = bytes(range(0x80, 0xA0))
    plain = content(100, 1)
    record = {"name": "Strandkörbe 🏖.HEIC", "size": len(plain), "content_key": base64.b64encode(key).decode(),
              "chunk_size": 16, "type": "image/heic", "modified": 1714566605250, "sender": "Anna Łukasiewicz",
              "message": "Hallo!\nBis bald \u2764", "extra": [1, 2, 3]}
    entry = write("photo.qdrop", bytes(range(0x10, 0x20)), 0x1111_2222_3333_4444_5555, b"\x01" * 12, key, plain,
                  record, 16, ensure_ascii=False)
    entry["header"] = {"name": record["name"], "type": "image/heic", "size": 100, "modified": 1714566605250,
                       "sender": record["sender"], "message": record["message"], "content_key": record["content_key"],
                       "chunk_size": 16}
    files.append(entry)

    # An empty file with only the required members: one chunk that is only a tag.
    key = bytes(range(0xA0, 0xC0))
    record = {"chunk_size": 4194304, "content_key": base64.b64encode(key).decode(), "name": "", "size": 0}
    entry = write("empty.qdrop", bytes(range(0x20, 0x30)), 0x2222_3333_4444_5555_6666, b"\x02" * 12, key, b"",
                  record, 4194304)
    entry["header"] = {"name": "", "type": "", "size": 0, "modified": 0, "sender": None, "message": None,
                       "content_key": record["content_key"], "chunk_size": 4194304}
    files.append(entry)

    # One full chunk; "modified" as an integral float, "sender" a number (absent), "type" a number ("").
    key = bytes(range(0xC0, 0xE0))
    plain = content(32, 2)
    record = {"name": "../x/exact.png", "size": 32, "content_key": base64.b64encode(key).decode(), "chunk_size": 32,
              "modified": 1714566605000.0, "sender": 42, "type": 7, "name_again": "ignored"}
    entry = write("exact.qdrop", bytes(range(0x30, 0x40)), 0x3333_4444_5555_6666_7777, b"\x03" * 12, key, plain,
                  record, 32)
    entry["header"] = {"name": "../x/exact.png", "type": "", "size": 32, "modified": 1714566605000, "sender": None,
                       "message": None, "content_key": record["content_key"], "chunk_size": 32}
    files.append(entry)

    # A video in chunks of 64 KiB, one full and one short: its first chunk runs past the file's first
    # 64 KiB, from which a reader takes the header.
    key = bytes(range(0xE0, 0x100))
    plain = content(65536 + 5000, 3)
    record = {"name": "clip.MOV", "size": len(plain), "content_key": base64.b64encode(key).decode(),
              "chunk_size": 65536, "type": "video/quicktime", "modified": 1}
    entry = write("video.qdrop", bytes(range(0x50, 0x60)), 0x4444_5555_6666_7777_8888, b"\x04" * 12, key, plain,
                  record, 65536)
    entry["header"] = {"name": "clip.MOV", "type": "video/quicktime", "size": len(plain), "modified": 1,
                       "sender": None, "message": None, "content_key": record["content_key"], "chunk_size": 65536}
    files.append(entry)

    scalar = LINK_KEY.private_numbers().private_value.to_bytes(32, "big")
    expected = {"link_private_key": scalar.hex(), "link_public_key": b64url(point(LINK_KEY)),
                "drop_id": b64url(DROP_ID), "files": files}
    with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8") as f:
        json.dump(expected, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
