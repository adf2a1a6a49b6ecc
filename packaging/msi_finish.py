"""What wixl leaves to the clock or leaves out, settled on the package it built (scripts/windows):
the short names of long file and folder names, the version and language of every file that has
them (and no hash for those files), and the summary information. The summary takes its times
from SOURCE_DATE_EPOCH, code page 936 and language 2052, and a package code derived from
everything else in the package: two builds of one commit are the same package, byte for byte,
and any other package has another code.

    msi_finish.py finish PACKAGE PROGRAM_FOLDER EPOCH
    msi_finish.py product-code VERSION     the ProductCode of a version
    msi_finish.py directory-ids FRAGMENT   wixl-heat's folder ids made from the folders' paths
"""

import hashlib
import os
import re
import struct
import subprocess
import sys
import uuid
import xml.etree.ElementTree as ElementTree

CODE_PAGE = 936
TEMPLATE = "x64;2052"
SUBJECT = "Chengling classroom response system"
AUTHOR = "Chengling"
# The namespace of the codes derived here: the package's UpgradeCode.
NAMESPACE = uuid.UUID("B0090925-264B-4CCE-BA71-AF804EFFC176")


def table(package, name):
    """Rows of a table as msitools exports it: tab-separated after three header lines."""
    exported = subprocess.run(["msiinfo", "export", package, name], capture_output=True,
                              text=True, check=True).stdout
    return [line.split("\t") for line in exported.splitlines()[3:]]


# --- Short names ---------------------------------------------------------------------------------

SHORT_CHARACTERS = re.compile(r"[A-Za-z0-9_^$~!#%&{}@`'()-]")


def is_short(name):
    base, dot, extension = name.partition(".")
    return (all(SHORT_CHARACTERS.fullmatch(c) for c in base + extension) and 0 < len(base) <= 8
            and len(extension) <= 3 and "." not in extension)


def short_name(name, taken):
    """An 8.3 name for a long one, unique among the taken ones of its folder (upper case)."""
    base, dot, extension = name.rpartition(".")
    if not dot:
        base, extension = name, ""
    base = "".join(c for c in base if SHORT_CHARACTERS.fullmatch(c)).upper() or "_"
    extension = "".join(c for c in extension if SHORT_CHARACTERS.fullmatch(c)).upper()[:3]
    for number in range(1, 1000000):
        suffix = f"~{number}"
        candidate = base[:8 - len(suffix)] + suffix + ("." + extension if extension else "")
        if candidate not in taken:
            taken.add(candidate)
            return candidate
    raise RuntimeError(f"no short name left for {name}")


def quote(value):
    return "'" + value.replace("'", "''") + "'"


# --- Version resources -----------------------------------------------------------------------

def file_version(path):
    """(version, languages) of a PE file's version resource, or None when it has none."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] != b"MZ":
        return None
    key = data.find("VS_VERSION_INFO\0".encode("utf-16-le"))
    if key < 0:
        return None
    fixed = data.find(struct.pack("<I", 0xFEEF04BD), key)
    if fixed < 0 or fixed - key > 40:
        return None
    ms, ls = struct.unpack_from("<II", data, fixed + 8)
    version = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    languages = []
    translation = data.find("Translation\0".encode("utf-16-le"), fixed)
    if translation >= 0:
        # The Var's wValueLength (bytes) sits six bytes before its key; the value starts at the
        # next four-byte boundary after the key.
        length = struct.unpack_from("<H", data, translation - 4)[0]
        start = (translation + len("Translation\0") * 2 + 3) & ~3
        for offset in range(start, start + length - length % 4, 4):
            languages.append(str(struct.unpack_from("<H", data, offset)[0]))
    return version, ",".join(languages)


def file_statements(package, folder):
    """UPDATE statements for the File and Directory tables: short names and versions."""
    directories = {row[0]: (row[1], row[2]) for row in table(package, "Directory")}
    components = {row[0]: row[2] for row in table(package, "Component")}

    def relative(directory):
        """The folder's path below the program folder (INSTALLDIR); None outside it."""
        if directory == "INSTALLDIR":
            return ""
        if directory not in directories:
            return None
        parent, name = directories[directory]
        name = name.split("|")[-1].split(":")[0]
        above = relative(parent)
        return above if above is None or name == "." else os.path.join(above, name)

    statements = []
    # The short names in use, by folder: "." folders are their parent's, so that their files
    # and the parent's share one set.
    taken = {}
    files = table(package, "File")
    for row in files:
        taken.setdefault(relative(components[row[1]]), set()).add(row[2].split("|")[0].upper())
    for directory, (parent, name) in directories.items():
        if parent in directories and name != ".":
            taken.setdefault(relative(parent), set()).add(name.split("|")[0].upper())

    for directory, (parent, name) in sorted(directories.items()):
        if name == "." or "|" in name or ":" in name or is_short(name) or not parent:
            continue
        short = short_name(name, taken[relative(parent)])
        statements.append(f"UPDATE `Directory` SET `DefaultDir` = {quote(short + '|' + name)} "
                          f"WHERE `Directory` = {quote(directory)}")
    for key, component, name, *_ in sorted(files):
        folder_path = relative(components[component])
        settings = []
        if "|" not in name and not is_short(name):
            short = short_name(name, taken[folder_path])
            settings.append(f"`FileName` = {quote(short + '|' + name)}")
        found = file_version(os.path.join(folder, folder_path, name.split("|")[-1]))
        if found:
            settings.append(f"`Version` = {quote(found[0])}")
            if found[1]:
                settings.append(f"`Language` = {quote(found[1])}")
            # The installer compares a versioned file by its version, and a hash beside one is
            # an error to it (ICE60): only unversioned files keep theirs.
            statements.append(f"DELETE FROM `MsiFileHash` WHERE `File_` = {quote(key)}")
        if settings:
            statements.append(f"UPDATE `File` SET {', '.join(settings)} "
                              f"WHERE `File` = {quote(key)}")
    return statements


# --- Summary information -----------------------------------------------------------------------

class CompoundFile:
    """Just enough of the compound file format to find a stream and change it in place."""
    FREE_CHAIN_END = 0xFFFFFFFE

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as file:
            self.data = bytearray(file.read())
        if self.data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            raise ValueError(f"{path} is no compound file")
        self.sector_size = 1 << struct.unpack_from("<H", self.data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", self.data, 0x20)[0]
        self.cutoff = struct.unpack_from("<I", self.data, 0x38)[0]
        fat_sectors = list(struct.unpack_from("<109I", self.data, 0x4C))
        difat, count = struct.unpack_from("<II", self.data, 0x44)
        per_sector = self.sector_size // 4
        for _ in range(count):
            entries = struct.unpack_from(f"<{per_sector}I", self.data, self.offset(difat))
            fat_sectors += entries[:-1]
            difat = entries[-1]
        fat_count = struct.unpack_from("<I", self.data, 0x2C)[0]
        self.fat = []
        for sector in fat_sectors[:fat_count]:
            self.fat += struct.unpack_from(f"<{per_sector}I", self.data, self.offset(sector))
        minifat_start = struct.unpack_from("<I", self.data, 0x3C)[0]
        self.minifat = []
        for sector in self.chain(minifat_start):
            self.minifat += struct.unpack_from(f"<{per_sector}I", self.data, self.offset(sector))
        directory_start = struct.unpack_from("<I", self.data, 0x30)[0]
        self.entries = {}
        self.streams = []
        for sector in self.chain(directory_start):
            for at in range(self.offset(sector), self.offset(sector) + self.sector_size, 128):
                length = struct.unpack_from("<H", self.data, at + 64)[0]
                name = self.data[at:at + max(length - 2, 0)].decode("utf-16-le")
                kind = self.data[at + 66]
                start, size = struct.unpack_from("<II", self.data, at + 116)
                if kind == 2:
                    self.streams.append((start, size))
                self.entries.setdefault(name, (start, size))
        root_start = self.entries["Root Entry"][0]
        self.mini_stream = [self.offset(s) for s in self.chain(root_start)]

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    def chain(self, sector):
        sectors = []
        while sector < 0xFFFFFFFA:
            sectors.append(sector)
            sector = self.fat[sector]
        return sectors

    def stream_offsets(self, name):
        """The file offset of every byte of a stream."""
        return self.byte_offsets(*self.entries[name])

    def byte_offsets(self, start, size):
        offsets = []
        if size < self.cutoff:
            sector = start
            while sector < 0xFFFFFFFA:
                inside = sector * self.mini_size
                base = self.mini_stream[inside // self.sector_size] + inside % self.sector_size
                offsets += range(base, base + self.mini_size)
                sector = self.minifat[sector]
        else:
            for sector in self.chain(start):
                offsets += range(self.offset(sector), self.offset(sector) + self.sector_size)
        return offsets[:size]

    def scrub(self):
        """Zeroes what no stream holds: free sectors, and the tails of the last sectors of
        streams, which keep whatever was written there before (msitools leaves the old summary
        behind when it writes a new one)."""
        def mini_offset(sector):
            inside = sector * self.mini_size
            return self.mini_stream[inside // self.sector_size] + inside % self.sector_size

        used_mini = set()
        for start, size in self.streams:
            if size >= self.cutoff:
                sectors, unit, place = self.chain(start), self.sector_size, self.offset
            else:
                sectors, unit, place = [], self.mini_size, mini_offset
                sector = start
                while sector < 0xFFFFFFFA:
                    sectors.append(sector)
                    sector = self.minifat[sector]
                used_mini.update(sectors)
            if sectors and size % unit:
                tail = place(sectors[-1]) + size % unit
                self.data[tail:place(sectors[-1]) + unit] = bytes(unit - size % unit)
        for sector in range(len(self.mini_stream) * self.sector_size // self.mini_size):
            if sector not in used_mini:
                at = mini_offset(sector)
                self.data[at:at + self.mini_size] = bytes(self.mini_size)
        for sector, next_sector in enumerate(self.fat):
            at = self.offset(sector)
            if next_sector == 0xFFFFFFFF and at < len(self.data):
                self.data[at:at + self.sector_size] = bytes(self.sector_size)
        self.save()

    def save(self):
        with open(self.path, "wb") as file:
            file.write(self.data)

    def read(self, name):
        return bytes(self.data[o] for o in self.stream_offsets(name))

    def write(self, name, content):
        offsets = self.stream_offsets(name)
        assert len(content) == len(offsets), "the stream's size must stay"
        for at, byte in zip(offsets, content):
            self.data[at] = byte
        self.save()


SUMMARY = "\x05SummaryInformation"
PID_CODEPAGE, PID_TEMPLATE, PID_REVISION, PID_CREATED, PID_SAVED = 1, 7, 9, 12, 13
VT_I2, VT_LPSTR, VT_FILETIME = 2, 30, 64


def summary_properties(stream):
    """{property id: (type, offset of the value in the stream)} of the first section."""
    section = struct.unpack_from("<I", stream, 28 + 16)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    properties = {}
    for index in range(count):
        pid, offset = struct.unpack_from("<II", stream, section + 8 + 8 * index)
        kind = struct.unpack_from("<I", stream, section + offset)[0]
        properties[pid] = (kind, section + offset + 4)
    return properties


def read_summary(package):
    """The summary information's code page, template, revision (package code) and times."""
    stream = CompoundFile(package).read(SUMMARY)
    values = {}
    for pid, (kind, at) in summary_properties(stream).items():
        if kind == VT_I2:
            values[pid] = struct.unpack_from("<h", stream, at)[0]
        elif kind == VT_LPSTR:
            length = struct.unpack_from("<I", stream, at)[0]
            values[pid] = stream[at + 4:at + 4 + length].rstrip(b"\0").decode("ascii", "replace")
        elif kind == VT_FILETIME:
            values[pid] = struct.unpack_from("<Q", stream, at)[0] // 10000000 - 11644473600
    return {"codepage": values.get(PID_CODEPAGE), "template": values.get(PID_TEMPLATE),
            "revision": values.get(PID_REVISION), "created": values.get(PID_CREATED),
            "saved": values.get(PID_SAVED)}


def settle_summary(package, epoch):
    """Code page 936 and the times of SOURCE_DATE_EPOCH, in place."""
    cfb = CompoundFile(package)
    stream = bytearray(cfb.read(SUMMARY))
    properties = summary_properties(stream)
    kind, at = properties[PID_CODEPAGE]
    assert kind == VT_I2
    struct.pack_into("<h", stream, at, CODE_PAGE - 65536 if CODE_PAGE > 32767 else CODE_PAGE)
    for pid in (PID_CREATED, PID_SAVED):
        if pid in properties:
            kind, at = properties[pid]
            assert kind == VT_FILETIME
            struct.pack_into("<Q", stream, at, (epoch + 11644473600) * 10000000)
    cfb.write(SUMMARY, bytes(stream))
    cfb.scrub()


def set_summary(package, revision):
    subprocess.run(["msibuild", package, "-s", SUBJECT, AUTHOR, TEMPLATE, "{%s}" % revision],
                   check=True)


def product_code(version):
    """The same for every build of one version, another for every other version."""
    return str(uuid.uuid5(NAMESPACE, "product " + version)).upper()


def directory_ids(fragment):
    """wixl-heat names each folder after a digest of its absolute path, which differs between
    two checkouts: the names are made again from the folders' paths below the program folder."""
    namespace = "http://schemas.microsoft.com/wix/2006/wi"
    ElementTree.register_namespace("", namespace)
    tree = ElementTree.parse(fragment)

    def rename(element, path):
        for child in element.findall(f"{{{namespace}}}Directory"):
            below = path + "/" + child.get("Name")
            child.set("Id", "dir" + hashlib.sha256(below.encode()).hexdigest()[:32].upper())
            rename(child, below)

    for reference in tree.getroot().iter(f"{{{namespace}}}DirectoryRef"):
        rename(reference, reference.get("Id"))
    tree.write(fragment, encoding="utf-8", xml_declaration=True)


def finish(package, folder, epoch):
    statements = file_statements(package, folder)
    for statement in statements:
        subprocess.run(["msibuild", package, "-q", statement], check=True)
    # The package code: a digest of the package with a placeholder in its place.
    set_summary(package, str(uuid.UUID(int=0)).upper())
    settle_summary(package, epoch)
    with open(package, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()
    set_summary(package, str(uuid.uuid5(NAMESPACE, "package " + digest)).upper())
    settle_summary(package, epoch)


if __name__ == "__main__":
    if sys.argv[1:2] == ["finish"] and len(sys.argv) == 5:
        finish(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif sys.argv[1:2] == ["product-code"] and len(sys.argv) == 3:
        print(product_code(sys.argv[2]))
    elif sys.argv[1:2] == ["directory-ids"] and len(sys.argv) == 3:
        directory_ids(sys.argv[2])
    else:
        sys.exit(__doc__)
