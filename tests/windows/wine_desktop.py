"""The installed Windows program on a real X server: Xvfb with openbox, a fresh Wine prefix into
which the Windows Installer package was installed silently, driven with xdotool like the Linux
program (tests/e2e)."""

import getpass
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from harness import Desktop, wait_for  # noqa: E402  (the shared X helpers)

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
PACKAGE = os.environ.get("CHENGLING_MSI", "")
NEXT_PACKAGE = os.environ.get("CHENGLING_NEXT_MSI", "")
REBUILT_PACKAGE = os.environ.get("CHENGLING_REBUILT_MSI", "")
BROWSER_STAND_IN = os.environ.get("CHENGLING_BROWSER_STAND_IN", "")
TYPIST = os.environ.get("CHENGLING_TYPIST", "")
FOLDER = "C:\\Program Files\\Chengling"
BROWSER = "C:\\Program Files\\Internet Explorer\\iexplore.exe"
PROGRAM_NAME = "澄翎互动教学反馈系统"
# Where a per-machine package's shortcuts go: the folders of all users on Windows; Wine's installer
# puts them in the user's own.
START_MENUS = ("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
               f"C:\\users\\{getpass.getuser()}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"
               "\\Programs")
DESKTOPS = ("C:\\users\\Public\\Desktop", f"C:\\users\\{getpass.getuser()}\\Desktop")


def windows_path(unix_path):
    return "Z:" + unix_path.replace("/", "\\")


class WineDesktop(Desktop):
    def __init__(self, properties=(), **kwargs):
        """properties: NAME=value words for msiexec's command line."""
        super().__init__(**kwargs)
        self.properties = list(properties)

    def _install(self):
        self.prefix = os.path.join(self.folder, "wine")
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # Wine would offer to download its .NET and HTML engines, and copy each shortcut
            # into the Unix desktop's menus.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
        })
        self.env.pop("QT_QPA_PLATFORM", None)
        os.makedirs(self.prefix)
        # A server that outlives each program, started first: Wine's own service processes
        # would otherwise keep the output of whichever program started them open. Started
        # without -f it returns only once it listens, so the first program cannot race it and
        # start a second server of its own; its error output is a file, which it keeps open.
        with tempfile.TemporaryFile() as err:
            server = subprocess.run([WINESERVER, "-p"], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=err, timeout=60)
            err.seek(0)
            if server.returncode != 0:
                raise RuntimeError(f"wineserver did not start: {err.read()!r}")
        self.wine("wineboot", "-i")
        # Wine 8 makes a prefix that says Windows 7; the package wants Windows 10 or later.
        self.windows_version("win10")
        self.msiexec("/i", PACKAGE, *self.properties)
        # The browser's place holds a stand-in that notes its command line beside itself.
        shutil.copy(BROWSER_STAND_IN, self.unix_path(BROWSER))

    def __exit__(self, *exc):
        subprocess.run([WINESERVER, "-k"], env=self.env or os.environ, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().__exit__(*exc)

    def unix_path(self, windows_path):
        drive, _, rest = windows_path.partition(":\\")
        assert drive.upper() == "C", windows_path
        return os.path.join(self.prefix, "drive_c", *rest.split("\\"))

    def wine(self, *args, input=None, check=True):
        """Runs a Windows program to its end; its output goes through files, not pipes, which a
        process it starts could hold open. Wine's launcher now and then fails to start a program
        at all ("ShellExecuteEx" fails with an internal error, the program never ran): then it is
        started once more."""
        for _ in range(2):
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                result = subprocess.run([WINE, *args], env=self.env, input=input, stdout=out,
                                        stderr=err, timeout=180)
                out.seek(0)
                err.seek(0)
                result.stdout, result.stderr = out.read(), err.read()
            if result.returncode == 0 or b"ShellExecuteEx" not in result.stdout + result.stderr:
                break
        if check and result.returncode != 0:
            raise RuntimeError(f"{args} failed ({result.returncode}): {result.stderr!r}, "
                               f"printed {result.stdout!r}")
        return result

    def windows_version(self, version):
        """The Windows the prefix says it is (winecfg's names: win81, win10...)."""
        self.wine("winecfg", "/v", version)

    def msiexec(self, action, package, *properties, check=True):
        """Installs (/i) or removes (/x) a package silently, as a deployment tool does; its log
        is kept in the desktop's folder as msiexec.log."""
        self.log = os.path.join(self.folder, "msiexec.log")
        if os.path.exists(self.log):
            os.remove(self.log)
        return self.wine("msiexec", action, windows_path(package), "/qn", "/l*v",
                         windows_path(self.log), *properties, check=check)

    def shortcuts(self, folders):
        """The program's shortcuts in one of the folders (START_MENUS, DESKTOPS)."""
        paths = [self.unix_path(folder + "\\" + PROGRAM_NAME + ".lnk") for folder in folders]
        return [path for path in paths if os.path.isfile(path)]

    def start_through(self, shortcut):
        """Starts what a shortcut points at, as a double click on it does."""
        self.processes.append(subprocess.Popen([WINE, "start", "/unix", shortcut], env=self.env,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

    def end_program(self):
        """Ends every copy of the program, however it was started."""
        self.wine("taskkill", "/f", "/im", "chengling.exe", check=False)

    def settings_file(self):
        return self.unix_path(FOLDER + "\\sys\\vorn09")

    def start(self, extra_env=None, user=None):
        env = dict(self.env)
        env.update(extra_env or {})
        process = subprocess.Popen([WINE, FOLDER + "\\chengling.exe"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def type_unicode(self, text):
        """Types text as Windows' input methods hand it over, one Unicode key event a character,
        into the window that has the keyboard."""
        self.wine(TYPIST, text)

    def browser_lines(self):
        log = self.unix_path(BROWSER) + ".log"
        if not os.path.exists(log):
            return []
        with open(log, encoding="utf-8") as lines:
            return lines.read().splitlines()

    def clients_named(self, title):
        return [client for client in self.clients() if client[2] == title]


__all__ = ["WineDesktop", "wait_for", "FOLDER", "BROWSER", "DESKTOPS", "NEXT_PACKAGE", "PACKAGE",
           "REBUILT_PACKAGE", "START_MENUS", "time", "windows_path"]
