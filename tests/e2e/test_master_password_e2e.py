"""The master password through the real program: the MasterPassword setting in the machine's
/etc/xdg/Chengling/chengling.conf, which wins, and the user's $XDG_CONFIG_HOME/Chengling/
chengling.conf. A setting that exists but cannot be read or trusted (another user's file), or is
malformed, turns the master password off; it never brings back the built-in one, and a wrong
password never freezes the program. The machine's file is given to the program as a school's
machine has it: as root, in a mount namespace of the program's own with a tmpfs over /etc/xdg,
and the teacher is another user, whose environment cannot move it."""

import base64
import hashlib
import os
import shutil
import subprocess
import time
import unittest
from dataclasses import dataclass, field

from harness import (MASTER, NOBODY, STORED, TOOL, TROUBLE, Desktop, SettingsRoadDriver,
                     make_file, stop, wait_for)


def digest(password, iterations=1000, salt=b"sixteen byte slt", length=32):
    """A MasterPassword value; `length` bytes of the real derivation, so that only its form can
    make the program refuse it."""
    derived = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations, dklen=length)
    return "pbkdf2-sha256${}${}${}".format(iterations, base64.b64encode(salt).decode(),
                                           base64.b64encode(derived).decode())


def tool_digest(password):
    result = subprocess.run([TOOL, "master-digest"], input=password + "\n", text=True,
                            check=True, capture_output=True)
    return result.stdout.strip()


def conf(value):
    return f'[General]\nMasterPassword="{value}"\n'


@dataclass
class Case:
    name: str
    user: object = None  # text of the user's file, "folder" for a folder in its place, or None
    system: object = None  # text (or bytes) of the system's file, or None for no folder there
    system_mode: int = 0o644
    system_folder_mode: int = 0o755
    as_nobody: bool = False
    user_owner: tuple = None  # (uid, gid) of the user's file, when not the tester's
    # A chengling.conf the teacher puts in a folder of their own named by XDG_CONFIG_DIRS.
    teacher_dirs: str = None
    env: dict = field(default_factory=dict)  # the teacher's variables; None unsets one
    accepted: list = field(default_factory=list)
    refused: list = field(default_factory=list)


CASES = [
    Case("no setting: the built-in master", accepted=[MASTER], refused=["wrong"]),
    Case("the user's own master", user=conf(digest("own-master")), accepted=["own-master"],
         refused=[MASTER]),
    Case("the tool's digest", user="tool:tool-master", accepted=["tool-master"],
         refused=[MASTER]),
    Case("the system's master", system=conf(digest("site-master")), accepted=["site-master"],
         refused=[MASTER]),
    Case("the system's before the user's", user=conf(digest("own-master")),
         system=conf(digest("site-master")), accepted=["site-master"], refused=["own-master"]),
    Case("turned off by the system: the user's own refused", user=conf(digest("own-master")),
         system=conf(""), refused=["own-master", MASTER]),
    Case("another user's file as the user's", user=conf(digest("planted")), user_owner=NOBODY,
         refused=["planted", MASTER]),
    Case("turned off by the user", user=conf(""), refused=[MASTER]),
    Case("a one-byte hash", user=conf(digest("one-byte", length=1)), refused=["one-byte"]),
    Case("a 64-byte hash", user=conf(digest("two-blocks", length=64)), refused=["two-blocks"]),
    Case("a 4 KB hash: refused at once", user=conf(digest("big", iterations=1, length=4096)),
         refused=["wrong", "big"]),
    Case("ten million iterations: refused at once",
         user=conf(digest("x").replace("$1000$", "$10000000$")), refused=["x", "wrong"]),
    Case("a folder in place of the user's file", user="folder", refused=[MASTER]),
    Case("the system's file unreadable (mode 600)", system=conf(""), system_mode=0o600,
         as_nobody=True, refused=[MASTER]),
    Case("the system's folder closed (mode 700)", system=conf(""), system_folder_mode=0o700,
         as_nobody=True, refused=[MASTER]),
    Case("the system's unreadable file holds a master", system=conf(digest("site-master")),
         system_mode=0o600, as_nobody=True, refused=["site-master", MASTER]),
    # The teacher's environment cannot move the administrator's place.
    Case("the teacher's XDG_CONFIG_DIRS at a folder of their own",
         system=conf(digest("site-master")), teacher_dirs=conf(digest("own-master")),
         as_nobody=True, accepted=["site-master"], refused=["own-master", MASTER]),
    Case("the teacher's XDG_CONFIG_DIRS at nothing", system=conf(digest("site-master")),
         user=conf(digest("own-master")), env={"XDG_CONFIG_DIRS": ""}, as_nobody=True,
         accepted=["site-master"], refused=["own-master", MASTER]),
    Case("off by the administrator, the teacher's folders at nothing", system=conf(""),
         env={"XDG_CONFIG_DIRS": "", "XDG_CONFIG_HOME": ""}, as_nobody=True,
         refused=[MASTER]),
    Case("off by the administrator, the teacher's variables unset", system=conf(""),
         env={"XDG_CONFIG_DIRS": None, "XDG_CONFIG_HOME": None}, as_nobody=True,
         refused=[MASTER]),
    Case("off by the administrator, the teacher's own master in their XDG_CONFIG_DIRS",
         system=conf(""), teacher_dirs=conf(digest("own-master")),
         user=conf(digest("own-master")), as_nobody=True, refused=["own-master", MASTER]),
    # What the administrator put there and the program cannot use turns the master password off:
    # neither the teacher's own nor the built-in one comes back.
    Case("the system's file in UTF-16", system=conf(digest("site-master")).encode("utf-16"),
         user=conf(digest("own-master")), as_nobody=True,
         refused=["own-master", "site-master", MASTER]),
    Case("the system's digest under [Chengling]",
         system=conf(digest("site-master")).replace("[General]", "[Chengling]"),
         user=conf(digest("own-master")), as_nobody=True,
         refused=["own-master", "site-master", MASTER]),
    # Read from the bytes that were checked: the teacher's TMPDIR, here one where no file can be
    # made, plays no part.
    Case("the system's master, the teacher's TMPDIR unusable", system=conf(digest("site-master")),
         env={"TMPDIR": "/proc"}, as_nobody=True, accepted=["site-master"], refused=[MASTER]),
]


class MasterPasswordOnScreen(SettingsRoadDriver, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        cls.addClassCleanup(cls.desktop.__exit__, None, None, None)
        make_file(cls.desktop.settings_file())
        cls.system_root = os.path.join(cls.desktop.folder, "xdg")

    def system_config(self):
        """The case's folder as the program's /etc/xdg; as another user than root the machine's
        own stays, and the cases that need a file there are skipped."""
        return self.system_root if os.geteuid() == 0 else None

    def setUp(self):
        shutil.rmtree(os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "Chengling"), True)
        shutil.rmtree(self.system_root, True)

    def prepare(self, case):
        """Writes the case's settings; returns the environment and user to start the program
        with."""
        owner = NOBODY if case.as_nobody else (os.geteuid(), os.getegid())
        home = os.path.join(self.desktop.folder, f"user-{NOBODY[0]}", "home") if case.as_nobody \
            else self.desktop.env["HOME"]
        user_folder = os.path.join(home, ".config", "Chengling")
        shutil.rmtree(os.path.join(home, ".config"), ignore_errors=True)
        shutil.rmtree(os.path.join(home, "xdg"), ignore_errors=True)
        shutil.rmtree(self.system_root, ignore_errors=True)
        system_folder = os.path.join(self.system_root, "Chengling")
        os.makedirs(self.system_root)
        os.chmod(self.system_root, 0o755)
        if case.user == "folder":
            os.makedirs(os.path.join(user_folder, "chengling.conf"))
        elif case.user is not None:
            text = case.user
            if text.startswith("tool:"):
                text = conf(tool_digest(text[len("tool:"):]))
            self.write_own(home, os.path.join(user_folder, "chengling.conf"), text,
                           case.user_owner or owner)
        environment = {"XDG_CONFIG_DIRS": os.path.join(home, "xdg")}
        if case.teacher_dirs is not None:
            self.write_own(home, os.path.join(home, "xdg", "Chengling", "chengling.conf"),
                           case.teacher_dirs, owner)
        if case.system is not None:
            os.makedirs(system_folder)
            path = os.path.join(system_folder, "chengling.conf")
            with open(path, "wb") as file:
                file.write(case.system if isinstance(case.system, bytes) else
                           case.system.encode())
            os.chmod(path, case.system_mode)
            os.chmod(system_folder, case.system_folder_mode)
        environment.update(case.env)
        if case.as_nobody:
            environment["LANG"] = "C.UTF-8"
        return environment, NOBODY if case.as_nobody else None

    @staticmethod
    def write_own(home, path, text, owner):
        """A file of `owner`'s, in folders of theirs below `home`."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)
        if os.geteuid() == 0:
            while path != home:
                os.chown(path, *owner)
                path = os.path.dirname(path)

    def test_each_setting(self):
        for case in CASES:
            with self.subTest(case.name):
                if os.geteuid() != 0 and (case.as_nobody or case.user_owner or case.system):
                    self.skipTest("the machine's own settings folder, running the program as "
                                  "another user, or giving a file to another user, needs root")
                environment, user = self.prepare(case)
                self.start(user=user, extra_env=environment, system_config=self.system_config())
                try:
                    login = self.use_entry(told=False)
                    for password in case.refused:
                        started = time.monotonic()
                        self.refused(login, password)
                        self.assertLess(time.monotonic() - started, 8,
                                        f"checking {password!r} kept the teacher waiting")
                    for password in case.accepted:
                        self.accepted(login, password)
                        login = self.use_entry(told=False)
                    self.accepted(login, STORED)
                    self.assert_running()
                finally:
                    stop(self.program)

    def test_no_password_left_when_the_file_is_gone_and_the_master_off(self):
        folder = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "Chengling")
        os.makedirs(folder)
        with open(os.path.join(folder, "chengling.conf"), "w") as file:
            file.write(conf(""))
        settings = self.desktop.settings_file()
        os.rename(settings, settings + ".away")
        self.addCleanup(os.rename, settings + ".away", settings)
        os.makedirs(self.system_root)
        self.start(system_config=self.system_config())
        login = self.use_entry(told=True)
        for password in ["", STORED, MASTER]:
            self.refused(login, password)
        self.cancel(login)
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3,
                 what="the main window restored")
        self.assertEqual(self.windows(TROUBLE, box=True), [])
        self.assert_running()


if __name__ == "__main__":
    unittest.main()
