"""Unusable settings files through the real program: the teacher is told, only the master password
opens the hardware settings, the program keeps running and the file is left exactly as it was."""

import fcntl
import hashlib
import os
import shutil
import stat
import struct
import time
import unittest
from dataclasses import dataclass, field

from harness import (MASTER, NOBODY, STORED, TITLE, Desktop, SettingsRoadDriver, make_file,
                     stop)

RECORD = 4619
CODES0 = 1035  # PasswordCodes0: 32 little-endian int16


def code_for(byte):
    """The stored code that decodes to the code-page byte: the scrambler run backwards."""
    return (byte + 37) * 2 - 1234


def replace_file(path, password):
    """A new file renamed over the old one, as another program saving its settings would."""
    fresh = path + ".new"
    make_file(fresh, password)
    os.replace(fresh, path)


def patch_code(path, index, code):
    with open(path, "r+b") as file:
        file.seek(CODES0 + 2 * index)
        file.write(struct.pack("<h", code))


def snapshot(folder):
    """Everything observable about the folder's entries: kind, mode, size, mtime and content."""
    if not os.path.lexists(folder):
        return None
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            digest = None
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as file:  # root reads a mode-000 file too
                    digest = hashlib.sha256(file.read()).hexdigest()
            entries[os.path.relpath(path, folder)] = (info.st_mode, info.st_size,
                                                     info.st_mtime_ns, digest)
    return entries


# -- the table's preparations: each gets the settings file's path -------------------------------
def no_sys_folder(path):
    pass


def no_file(path):
    os.makedirs(os.path.dirname(path))


def folder_in_its_place(path):
    os.makedirs(path)


def unreadable(path):
    make_file(path)
    os.chmod(path, 0)


def named_pipe(path):
    os.makedirs(os.path.dirname(path))
    os.mkfifo(path)  # opening it for reading would wait for a writer forever


def empty(path):
    os.makedirs(os.path.dirname(path))
    open(path, "wb").close()


def one_byte_short(path):
    make_file(path)
    os.truncate(path, RECORD - 1)


def overflowing_code(path):
    make_file(path)
    patch_code(path, 31, 32767)  # a padding space of "123456" whose sum leaves int16


def byte_ff(path):
    make_file(path)
    patch_code(path, 6, code_for(0xFF))  # no character in code page 936


def lone_lead_byte(path):
    make_file(path)
    patch_code(path, 6, code_for(0x81))  # a lead byte with no trail byte


def ten_megabytes(path):
    make_file(path)
    with open(path, "ab") as file:
        file.write(b"\xff" * (10 * 1024 * 1024 - RECORD))


@dataclass
class Case:
    name: str
    prepare: object
    told: bool  # the stored password is unavailable: the teacher is told, only the master passes
    user: tuple = None
    refused: list = field(default_factory=lambda: ["", STORED, "wrong"])
    accepted: str = MASTER


CASES = [
    Case("no sys folder", no_sys_folder, told=True),
    Case("no file", no_file, told=True),
    Case("a folder in its place", folder_in_its_place, told=True),
    Case("a named pipe in its place", named_pipe, told=True),
    Case("no read permission", unreadable, told=True, user=NOBODY),
    Case("0 bytes", empty, told=True),
    Case("4618 bytes", one_byte_short, told=True),
    Case("a code that overflows", overflowing_code, told=True),
    Case("a code giving byte 0xFF", byte_ff, told=True),
    Case("a code giving a lone lead byte", lone_lead_byte, told=True),
    Case("10 MB", ten_megabytes, told=False, refused=["", "wrong", MASTER.upper()],
         accepted=STORED),
]


class BadSettingsFilesOnScreen(SettingsRoadDriver, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        cls.addClassCleanup(cls.desktop.__exit__, None, None, None)
        cls.path = cls.desktop.settings_file()
        cls.sys_dir = os.path.dirname(cls.path)

    def setUp(self):
        shutil.rmtree(self.sys_dir, ignore_errors=True)

    # -- the table ------------------------------------------------------------------------
    def test_each_bad_file(self):
        for case in CASES:
            with self.subTest(case.name):
                shutil.rmtree(self.sys_dir, ignore_errors=True)
                case.prepare(self.path)
                before = snapshot(self.sys_dir)
                self.start(case.user)
                try:
                    login = self.use_entry(case.told)
                    for password in case.refused:
                        self.refused(login, password)
                    self.accepted(login, case.accepted)
                    self.assert_running()
                finally:
                    stop(self.program)
                self.assertEqual(snapshot(self.sys_dir), before)

    # -- the file between and during uses ---------------------------------------------------
    def test_each_use_reads_the_file_anew(self):
        make_file(self.path, "first1")
        self.start()
        self.cancel(self.use_entry(told=False))

        replace_file(self.path, "second2")
        before = snapshot(self.sys_dir)
        login = self.use_entry(told=False)
        self.refused(login, "first1")
        self.accepted(login, "second2")
        self.assertEqual(snapshot(self.sys_dir), before)

        # Gone now: the password read at the last use no longer opens anything.
        os.remove(self.path)
        login = self.use_entry(told=True)
        self.refused(login, "second2")
        self.refused(login, "")
        self.accepted(login, MASTER)
        self.assert_running()
        self.assertFalse(os.path.lexists(self.path), "the missing file was created")

    def test_file_replaced_and_locked_while_the_login_is_open(self):
        make_file(self.path, "first1")
        self.start(NOBODY)
        login = self.use_entry(told=False)

        replace_file(self.path, "second2")
        os.chmod(self.path, 0)
        with open(self.path, "r+b") as held:
            fcntl.lockf(held, fcntl.LOCK_EX)
            before = snapshot(self.sys_dir)
            self.accepted(login, "first1")  # read at the entry, before the file went

            # The next use cannot read the file at all.
            login = self.use_entry(told=True)
            self.refused(login, "first1")
            self.refused(login, "second2")
            self.accepted(login, MASTER)
            self.assert_running()
        self.assertEqual(snapshot(self.sys_dir), before)


if __name__ == "__main__":
    unittest.main()
