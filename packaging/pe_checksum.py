"""Writes the PE checksum into Windows programs, in place, after padding them to a multiple of 8
bytes: the linker leaves the checksum 0, and osslsigncode pads what it signs and leaves its own
checksum when it removes a signature. So only this way does a signed program, its signature
removed, give back the unsigned one byte for byte.

    pe_checksum.py FILE...
"""

import struct
import sys


def checksum(data, field):
    """The PE checksum: a 16-bit folded sum of the file's words (the field itself as 0) plus the
    file's length."""
    total = 0
    padded = data + b"\0" * (len(data) % 2)
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    total -= struct.unpack_from("<H", data, field)[0] + struct.unpack_from("<H", data, field + 2)[0]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def checksum_offset(data):
    """The file offset of the CheckSum field in the optional header."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[:2] != b"MZ" or data[header:header + 4] != b"PE\0\0":
        raise ValueError("no PE file")
    return header + 24 + 64


def write_checksum(path):
    with open(path, "r+b") as file:
        data = file.read()
        data += b"\0" * (-len(data) % 8)
        file.write(b"\0" * (-file.tell() % 8))
        field = checksum_offset(data)
        file.seek(field)
        file.write(struct.pack("<I", checksum(data, field)))


if __name__ == "__main__":
    for name in sys.argv[1:]:
        write_checksum(name)
