"""The Windows program folder and its Windows Installer package as they ship, read on the build
machine without Wine: a licence for every library, programs stamped with the build's time and
stripped, version information, and the package's tables and summary as Windows Installer's rules
want them."""

import filecmp
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "packaging"))
from msi_finish import CompoundFile, read_summary  # noqa: E402  (the package's own readers)

FOLDER = os.environ.get("CHENGLING_PROGRAM_FOLDER", "")
PACKAGE = os.environ.get("CHENGLING_MSI", "")
NEXT_PACKAGE = os.environ.get("CHENGLING_NEXT_MSI", "")
REBUILT_PACKAGE = os.environ.get("CHENGLING_REBUILT_MSI", "")
EPOCH = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
# The certificates a signed build signed with (scripts/windows); empty for an unsigned build.
SIGNING_CHAIN = os.environ.get("CHENGLING_SIGNING_CHAIN", "")

# Every library the program folder may hold, by its name in lower case, and the texts of its
# licence in licenses/. A library missing here ships without a licence: the test fails.
QT = ("LGPL-3.txt", "GPL-3.txt", "qt-third-party.txt")
LICENCES = {
    "qt6core.dll": QT,
    "qt6gui.dll": QT,
    "qt6widgets.dll": QT,
    "qwindows.dll": QT,
    "qwindowsvistastyle.dll": QT,
    "libstdc++-6.dll": ("gcc-runtime.txt", "GPL-3.txt"),
    "libgcc_s_seh-1.dll": ("gcc-runtime.txt", "GPL-3.txt"),
    "libwinpthread-1.dll": ("mingw-w64.txt",),
    "libzstd.dll": ("zstd.txt",),
}
# What each text must say: the licence itself, not an empty or wrong file.
PHRASES = {
    "LGPL-3.txt": "GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 3",
    "GPL-3.txt": "GNU GENERAL PUBLIC LICENSE\n                       Version 3",
    "gcc-runtime.txt": "GCC RUNTIME LIBRARY EXCEPTION",
    "mingw-w64.txt": "mingw-w64-libraries/winpthreads",
    "zstd.txt": "Upstream-Name: Zstd",
    "qt-third-party.txt": "WebGradients",
    "fonts-OFL.txt": "SIL OPEN FONT LICENSE",
    "fonts-Arphic.txt": "ARPHIC PUBLIC LICENSE",
}
# The Debian source packages the notice names, by a binary package of each installed here.
SOURCES = ("qt6-base-dev", "gcc-mingw-w64-x86-64-posix-runtime", "mingw-w64-x86-64-dev")
HIDE_TARGET = 0x2000
IN_SCRIPT, NO_IMPERSONATE, TS_AWARE = 0x400, 0x800, 0x4000
# Custom action types that set a property (51) or a folder (35): immediate only.
SETTERS = (35, 51)
NAMED = "CHENGLING_PROGRAM_FOLDER and CHENGLING_MSI name the build"


def program_files(*suffixes):
    return sorted(os.path.relpath(os.path.join(root, name), FOLDER)
                  for root, _, names in os.walk(FOLDER) for name in names
                  if name.lower().endswith(suffixes))


def read(path, encoding="utf-8"):
    with open(path, encoding=encoding, errors="replace") as file:
        return file.read()


def table(package, name):
    exported = subprocess.run(["msiinfo", "export", package, name], capture_output=True,
                              text=True, check=True).stdout
    return [line.split("\t") for line in exported.splitlines()[3:]]


def windres_version(path):
    """FILEVERSION of a PE file as mingw-w64's resource compiler reads it back, or ""."""
    listing = subprocess.run(["x86_64-w64-mingw32-windres", "-i", path, "-O", "rc"],
                             capture_output=True, text=True, check=False).stdout
    found = re.search(r"FILEVERSION (\d+), (\d+), (\d+), (\d+)", listing)
    return ".".join(found.groups()) if found else ""


def pe_header(path):
    """The time stamp in a PE file's header."""
    with open(path, "rb") as file:
        data = file.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[header:header + 4] == b"PE\0\0", path
    return struct.unpack_from("<I", data, header + 8)[0]


# Windows Installer's rules for the package's tables, as its validator reads them: each check
# takes the tables (a function of a table's name) and returns what breaks the rule.
def versioned_files_with_a_hash(tables):
    """ICE60: a versioned file is compared by its version; a hash beside it is an error."""
    versioned = {row[0] for row in tables("File") if row[4]}
    if not versioned:
        return ["no file has a version"]
    return sorted(versioned & {row[0] for row in tables("MsiFileHash")})


def unversioned_files_without_a_hash(tables):
    """Without its hash an unversioned file is replaced by its dates only."""
    hashed = {row[0] for row in tables("MsiFileHash")}
    return sorted(row[0] for row in tables("File") if not row[4] and row[0] not in hashed)


def older_version_removed_late(tables):
    """RemoveExistingProducts between InstallValidate and InstallInitialize: the older version
    goes before this one's files are costed against it, so a library whose bytes changed and
    whose version did not is replaced too."""
    sequence = {row[0]: int(row[2]) for row in tables("InstallExecuteSequence")}
    placed = sequence["InstallValidate"] < sequence["RemoveExistingProducts"] \
        < sequence["InstallInitialize"]
    return [] if placed else [f"RemoveExistingProducts at {sequence['RemoveExistingProducts']}"]


def public_properties_lost_on_elevation(tables):
    """The properties the execution needs from msiexec's command line or the upgrade search
    must be secure, or an msiexec that elevates drops them."""
    secure = dict(tables("Property")).get("SecureCustomProperties", "").split(";")
    needed = ["MASTERPASSWORDDIGEST"] + [row[6] for row in tables("Upgrade")]
    return [name for name in needed if name not in secure]


def invalid_custom_action_types(tables):
    """ICE68: setting a property or folder is immediate; not impersonating, and being aware of
    terminal services, belong to deferred actions."""
    wrong = []
    for action, kind, *_ in tables("CustomAction"):
        kind = int(kind)
        flags = kind & ~0x3F
        if (kind & 0x3F in SETTERS and flags & ~HIDE_TARGET) or \
                (flags & (NO_IMPERSONATE | TS_AWARE) and not flags & IN_SCRIPT):
            wrong.append(f"{action}: {kind}")
    return wrong


RULES = (
    ("ICE60: no hash for a versioned file", versioned_files_with_a_hash),
    ("a hash for every unversioned file", unversioned_files_without_a_hash),
    ("the older version removed after InstallValidate", older_version_removed_late),
    ("SecureCustomProperties", public_properties_lost_on_elevation),
    ("ICE68: custom action types", invalid_custom_action_types),
)


def stream_entries(package):
    """(name, offset of the directory entry) of every stream of a compound file."""
    cfb = CompoundFile(package)
    entries = []
    for sector in cfb.chain(struct.unpack_from("<I", cfb.data, 0x30)[0]):
        for at in range(cfb.offset(sector), cfb.offset(sector) + cfb.sector_size, 128):
            length = struct.unpack_from("<H", cfb.data, at + 64)[0]
            if cfb.data[at + 66] == 2:
                entries.append((cfb.data[at:at + max(length - 2, 0)].decode("utf-16-le"), at))
    return entries


def signature_verifies(package):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", SIGNING_CHAIN, "-in", package],
                          capture_output=True, check=False).returncode == 0


def is_short(name):
    return re.fullmatch(r"[A-Z0-9_^$~!#%&{}@`'()-]{1,8}(\.[A-Z0-9_^$~!#%&{}@`'()-]{1,3})?",
                        name.upper()) is not None


@unittest.skipUnless(FOLDER and PACKAGE, NAMED)
class ProgramFolder(unittest.TestCase):
    def test_every_library_ships_with_its_licence_texts_and_the_notice_names_it(self):
        licenses = os.path.join(FOLDER, "licenses")
        notice = read(os.path.join(licenses, "NOTICE.txt"))
        for library in program_files(".dll"):
            name = os.path.basename(library).lower()
            with self.subTest(library):
                self.assertIn(name, LICENCES, f"{library} ships without a licence")
                self.assertIn(os.path.basename(library), notice)
                for text in LICENCES[name]:
                    self.assertIn(PHRASES[text], read(os.path.join(licenses, text)), text)
        for text in ("fonts-OFL.txt", "fonts-Arphic.txt"):
            self.assertIn(PHRASES[text], read(os.path.join(licenses, text)).upper(), text)

    def test_notice_names_the_exact_debian_sources_and_that_the_libraries_may_be_replaced(self):
        notice = read(os.path.join(FOLDER, "licenses", "NOTICE.txt"))
        for package in SOURCES:
            source = subprocess.run(
                ["dpkg-query", "-W", "-f", "${source:Package} ${source:Version}", package],
                capture_output=True, text=True, check=True).stdout
            self.assertIn(source, notice)
        # zstd as scripts/windows-qt fetched its source: a revision of the installed release.
        release = subprocess.run(["dpkg-query", "-W", "-f", "${source:Upstream-Version}",
                                  "libzstd-dev"], capture_output=True, text=True,
                                 check=True).stdout
        self.assertRegex(notice, rf"libzstd {re.escape(release)}-\S+")
        # zstd from the installed revision's source, or the notice says which older one and
        # what that lacks.
        installed = subprocess.run(["dpkg-query", "-W", "-f", "${source:Version}", "libzstd-dev"],
                                   capture_output=True, text=True, check=True).stdout
        built = re.search(r"source package libzstd (\S+)", notice).group(1)
        flat = " ".join(notice.split())
        self.assertTrue(built == installed or
                        f"libzstd {installed}, the revision Debian ships now" in flat
                        and "lacks these changes" in flat, f"built from {built}")
        # The GCC runtime also by the compiler's own source, which its packaging builds.
        built_using = subprocess.run(["dpkg-query", "-W", "-f", "${Built-Using}",
                                      "gcc-mingw-w64-x86-64-posix-runtime"],
                                     capture_output=True, text=True, check=True).stdout
        compiler = re.search(r"(gcc-\d+) \(= ([^)]+)\)", built_using)
        self.assertIsNotNone(compiler, built_using)
        self.assertIn(" ".join(compiler.groups()), notice)
        self.assertIn("replace", notice)
        self.assertIn("snapshot.debian.org", notice)

    def test_notice_grants_what_the_lgpl_and_the_gpl_ask(self):
        notice = " ".join(read(os.path.join(FOLDER, "licenses", "NOTICE.txt")).split())
        # (what the licence asks, words of the notice that grant or offer it)
        asked = [
            ("LGPL-3 section 4: debugging modified libraries",
             "reverse engineer Chengling's programs"),
            ("GPL-3 section 6(b): the offer's term", "for at least three years"),
            ("GPL-3 section 6(b): the offer's reach", "anyone who has the object code"),
            ("GPL-3 section 6(b): where to ask", "support@chengling.com.cn"),
            ("GPL-3 section 6: the build scripts", "scripts/windows-qt and the toolchain file"),
            ("mingw-w64's runtime in every program", "parts of its C runtime (mingw-w64-crt)"),
        ]
        for what, words in asked:
            with self.subTest(what):
                self.assertIn(words, notice)

    def test_the_modified_arphic_font_ships_whole_and_dated(self):
        shipped = os.path.join(FOLDER, "licenses", "ChenglingKai.ttf")
        embedded = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "resources", "fonts", "ChenglingKai.ttf")
        self.assertTrue(filecmp.cmp(shipped, embedded, shallow=False))
        with open(shipped, "rb") as file:
            self.assertRegex(file.read(),
                             rb"renamed Chengling Kai for Chengling on \d{4}-\d\d-\d\d")
        self.assertIn("ChenglingKai.ttf", read(os.path.join(FOLDER, "licenses", "NOTICE.txt")))

    def test_programs_and_libraries_carry_the_commits_time(self):
        for binary in program_files(".exe", ".dll"):
            with self.subTest(binary):
                path = os.path.join(FOLDER, binary)
                self.assertEqual(pe_header(path), EPOCH)
                # The export table's own stamp, as binutils reads it.
                dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path],
                                      capture_output=True, text=True, check=True).stdout
                exports = dump.partition("The Export Tables")[2]
                if binary.endswith(".dll"):
                    stamp = re.search(r"Time/Date stamp\s+([0-9a-f]+)", exports).group(1)
                    self.assertEqual(int(stamp, 16), EPOCH)

    def test_libraries_keep_nothing_strip_unneeded_would_remove(self):
        environment = dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH))
        with tempfile.TemporaryDirectory() as scratch:
            for library in program_files(".dll"):
                with self.subTest(library):
                    copy = os.path.join(scratch, os.path.basename(library))
                    shutil.copyfile(os.path.join(FOLDER, library), copy)
                    subprocess.run(["x86_64-w64-mingw32-strip", "--strip-unneeded", copy],
                                   env=environment, check=True)
                    self.assertTrue(filecmp.cmp(copy, os.path.join(FOLDER, library),
                                                shallow=False))

    def test_both_programs_have_version_information_and_a_manifest(self):
        version = re.search(r"chengling-(\d+)\.(\d+)-x64\.msi$", PACKAGE).groups()
        expected = f"{int(version[0])}.{int(version[1])}.0.0"
        for program in ("chengling.exe", "chengling-settings.exe"):
            with self.subTest(program):
                path = os.path.join(FOLDER, program)
                self.assertEqual(windres_version(path), expected)
                with open(path, "rb") as file:
                    self.assertIn(b"supportedOS", file.read())

    def test_policy_text_fits_the_registry_limit(self):
        template = ElementTree.parse(os.path.join(FOLDER, "policy", "chengling.admx")).getroot()
        lengths = [int(e.get("maxLength")) for e in template.iter()
                   if e.tag.endswith("}text") and e.get("maxLength")]
        self.assertTrue(lengths)
        self.assertLessEqual(max(lengths), 1023)


@unittest.skipUnless(FOLDER and PACKAGE, NAMED)
class Package(unittest.TestCase):
    def test_every_versioned_file_has_its_version_in_the_file_table(self):
        by_name = {}
        for path in program_files(".exe", ".dll"):
            by_name.setdefault(os.path.basename(path).lower(), []).append(path)
        for _, _, name, _, version, *_ in table(PACKAGE, "File"):
            long_name = name.split("|")[-1]
            for path in by_name.get(long_name.lower(), []):
                with self.subTest(path):
                    self.assertEqual(version, windres_version(os.path.join(FOLDER, path)))

    def test_long_names_have_unique_short_names(self):
        components = {row[0]: row[2] for row in table(PACKAGE, "Component")}
        names = [(components[row[1]], row[2]) for row in table(PACKAGE, "File")]
        names += [(row[1], row[2]) for row in table(PACKAGE, "Directory")
                  if row[2] not in (".", "SourceDir")]
        # Heat's "." folders are INSTALLDIR itself: their files share its names.
        dots = {row[0] for row in table(PACKAGE, "Directory") if row[2] == "."}
        short_by_folder = {}
        for folder, name in names:
            short, bar, long_name = name.partition("|")
            with self.subTest(name):
                self.assertTrue(is_short(short), f"{name} has no short name")
                if bar:
                    self.assertFalse(is_short(long_name), f"{name} needs none")
            short_by_folder.setdefault("INSTALLDIR" if folder in dots else folder,
                                       []).append(short.upper())
        for folder, shorts in short_by_folder.items():
            self.assertEqual(len(set(shorts)), len(shorts), f"{folder}: {sorted(shorts)}")

    def test_summary_says_chinese_and_the_commits_time(self):
        summary = read_summary(PACKAGE)
        self.assertEqual(summary["codepage"], 936)
        self.assertEqual(summary["template"], "x64;2052")
        self.assertEqual((summary["created"], summary["saved"]), (EPOCH, EPOCH))
        self.assertEqual(dict(table(PACKAGE, "Property"))["ProductLanguage"], "2052")

    def test_product_code_belongs_to_the_version_and_the_package_code_to_the_contents(self):
        product = dict(table(PACKAGE, "Property"))["ProductCode"]
        self.assertEqual(dict(table(REBUILT_PACKAGE, "Property"))["ProductCode"], product)
        self.assertNotEqual(dict(table(NEXT_PACKAGE, "Property"))["ProductCode"], product)
        revisions = {read_summary(p)["revision"] for p in (PACKAGE, REBUILT_PACKAGE, NEXT_PACKAGE)}
        self.assertEqual(len(revisions), 3, "a package code shared by two different packages")

    def test_tables_follow_windows_installers_rules(self):
        exported = {}

        def tables(name):
            return exported.setdefault(name, table(PACKAGE, name))

        for rule, check in RULES:
            with self.subTest(rule):
                self.assertEqual(check(tables), [])

    @unittest.skipUnless(SIGNING_CHAIN, "an unsigned build")
    def test_signature_covers_the_storages_metadata(self):
        self.assertTrue(signature_verifies(PACKAGE))
        # A stream's time in the storage's directory, which no stream's contents hold.
        name, entry = next((name, at) for name, at in stream_entries(PACKAGE)
                           if "DigitalSignature" not in name)
        with tempfile.TemporaryDirectory() as scratch:
            changed = os.path.join(scratch, "changed.msi")
            with open(PACKAGE, "rb") as file:
                data = bytearray(file.read())
            data[entry + 108] ^= 1
            with open(changed, "wb") as file:
                file.write(data)
            self.assertFalse(signature_verifies(changed), f"the time of stream {name!r}")

    def test_actions_that_carry_a_hidden_property_hide_their_target(self):
        hidden = dict(table(PACKAGE, "Property"))["MsiHiddenProperties"].split(";")
        carrying = [row for row in table(PACKAGE, "CustomAction")
                    if any(p in row[2] or f"[{p}]" in row[3] for p in hidden)]
        self.assertTrue(carrying)
        for action, kind, *_ in carrying:
            with self.subTest(action):
                self.assertTrue(int(kind) & HIDE_TARGET, f"type {kind}")

    def test_apps_size_is_the_folders_and_windows_10_is_required(self):
        properties = dict(table(PACKAGE, "Property"))
        size = sum(os.path.getsize(os.path.join(FOLDER, f)) for f in program_files(""))
        self.assertAlmostEqual(int(properties["ARPSIZE"]), size / 1024, delta=1)
        conditions = dict(table(PACKAGE, "LaunchCondition"))
        [windows] = [c for c in conditions if "WINDOWSBUILDNUMBER" in c]
        self.assertIn(">= 10240", windows)
        self.assertIn("Windows 10", conditions[windows])


if __name__ == "__main__":
    unittest.main()
