"""Stamps the export table of Windows libraries with SOURCE_DATE_EPOCH, in place: the linker
writes the time it ran there, which strip leaves alone (it stamps only the file's header), so
that a library linked at another time would differ in nothing but that. A checksum strip wrote
is brought up to date.

    SOURCE_DATE_EPOCH=... pe_stamp.py FILE...
"""

import os
import struct
import sys

from pe_checksum import checksum_offset, checksum


def export_stamp_offset(data):
    """The file offset of the export table's TimeDateStamp, or None without an export table."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[:2] != b"MZ" or data[header:header + 4] != b"PE\0\0":
        raise ValueError("no PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, header + 6)
    optional = header + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rva, size = struct.unpack_from("<II", data, directories)
    if not rva or not size:
        return None
    table = optional + optional_size
    for index in range(sections):
        virtual_size, address, raw_size, raw_pointer = struct.unpack_from(
            "<IIII", data, table + 40 * index + 8)
        if address <= rva < address + max(virtual_size, raw_size):
            return raw_pointer + rva - address + 4
    return None


def stamp(path, epoch):
    with open(path, "r+b") as file:
        data = file.read()
        offset = export_stamp_offset(data)
        if offset is None:
            return
        data = bytearray(data)
        struct.pack_into("<I", data, offset, epoch)
        field = checksum_offset(data)
        if struct.unpack_from("<I", data, field)[0]:
            struct.pack_into("<I", data, field, checksum(bytes(data), field))
        file.seek(0)
        file.write(data)


if __name__ == "__main__":
    for name in sys.argv[1:]:
        stamp(name, int(os.environ["SOURCE_DATE_EPOCH"]))
