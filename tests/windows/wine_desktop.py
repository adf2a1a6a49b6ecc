"""The installed Windows program on a real X server: Xvfb with openbox, a fresh Wine prefix into
which the installer ran silently, driven with xdotool like the Linux program (tests/e2e)."""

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
SETUP = os.environ.get("CHENGLING_SETUP", "")
BROWSER_STAND_IN = os.environ.get("CHENGLING_BROWSER_STAND_IN", "")
TYPIST = os.environ.get("CHENGLING_TYPIST", "")
FOLDER = "C:\\Program Files\\Chengling"
BROWSER = "C:\\Program Files\\Internet Explorer\\iexplore.exe"


class WineDesktop(Desktop):
    def _install(self):
        self.prefix = os.path.join(self.folder, "wine")
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # Wine would offer to download its .NET and HTML engines.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.env.pop("QT_QPA_PLATFORM", None)
        os.makedirs(self.prefix)
        # A server that outlives each program, started first: Wine's own service processes
        # would otherwise keep the output of whichever program started them open.
        self.processes.append(subprocess.Popen([WINESERVER, "-f", "-p"], env=self.env,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        self.wine("wineboot", "-i")
        self.wine(SETUP, "/S")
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
        process it starts could hold open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run([WINE, *args], env=self.env, input=input, stdout=out,
                                    stderr=err, timeout=180)
            out.seek(0)
            err.seek(0)
            result.stdout, result.stderr = out.read(), err.read()
        if check and result.returncode != 0:
            raise RuntimeError(f"{args} failed ({result.returncode}): {result.stderr!r}")
        return result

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


__all__ = ["WineDesktop", "wait_for", "FOLDER", "BROWSER", "time"]
