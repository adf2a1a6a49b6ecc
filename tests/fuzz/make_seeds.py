#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_settings to tests/data/fuzz-seeds: small settings files
that reach the interesting paths (valid passwords, boundary codes, overflow, codes that are
no character of code page 936, short and long files). The scrambler's constants are read
from settings/stored_password.h so the seeds follow them."""

import pathlib
import re
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "data" / "fuzz-seeds"

RECORD_SIZE = 4619
CODES0_OFFSET = 1035
CODES1_OFFSET = 1099
TEXT_GROUP1_OFFSET = 1163
CODE_COUNT = 32


def constant(name):
    header = (ROOT / "settings" / "stored_password.h").read_text(encoding="utf-8")
    return float(re.search(rf"\b{name}\s*=\s*([-0-9.]+)", header).group(1))


ADDEND = constant("CodeAddend")
DIVISOR = constant("CodeDivisor")
SUBTRAHEND = constant("CodeSubtrahend")


def code_of(n):
    """The stored code that decodes to character code n (negative n: a two-byte code)."""
    code = round((n + SUBTRAHEND) * DIVISOR - ADDEND)
    assert -32768 <= code <= 32767, n
    return code


def gbk(character):
    """The negative representative of a two-byte code page 936 character."""
    value = int.from_bytes(character.encode("gbk"), "big")
    return value - 65536 if value > 255 else value


def codes(head, pad=" "):
    """Codes of `head` (characters or raw codes), padded with `pad` to 32 entries."""
    items = list(head) + [pad] * (CODE_COUNT - len(head))
    return [code_of(gbk(item)) if isinstance(item, str) else item for item in items]


def record(codes0, codes1=None, text=b""):
    data = bytearray(RECORD_SIZE)
    data[:16] = bytes(range(1, 17))
    struct.pack_into("<32h", data, CODES0_OFFSET, *codes0)
    struct.pack_into("<32h", data, CODES1_OFFSET, *(codes1 or codes("")))
    data[TEXT_GROUP1_OFFSET:TEXT_GROUP1_OFFSET + len(text)] = text
    return bytes(data)


def seeds():
    demo = codes("123456")
    half_way = code_of(ord("A")) + 1
    yield "valid-demo", record(demo, codes("abc"), b"123456")
    yield "valid-master-stored", record(codes("qalmveru"), text=b"qalmveru")
    yield "valid-chinese", record(codes(["你", "a", "你"]))
    yield "valid-padded-start", record(codes([" "] * 29 + list("abc")))
    yield "valid-inner-space-nul-fill", record(codes("12 34", pad="\0"))
    yield "valid-all-spaces", record(codes(""))
    yield "boundary-ascii-edges", record(codes(["\0", "\x7f", code_of(128), half_way]))
    yield "boundary-lowest-code", record(codes([-32768]))
    yield "boundary-highest-code", record(codes([32767 - int(ADDEND)]))
    yield "overflow-sum", record(codes(list("abc") + [32767 - int(ADDEND) + 1]))
    yield "overflow-slot1-only", record(demo, [32767] * CODE_COUNT)
    yield "invalid-ff", record(codes([code_of(0xFF)]))
    yield "invalid-lone-lead", record(codes([code_of(0x81)]))
    yield "short-one-byte-less", record(demo)[:-1]
    yield "short-other-settings", record(demo)[:CODES0_OFFSET]
    yield "two-records", record(demo) + record(codes("zzz"))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in seeds():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
