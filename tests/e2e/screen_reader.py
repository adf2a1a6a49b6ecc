"""A real screen reader, Orca, listening to the program on the test's desktop and bus.

Orca speaks through speech-dispatcher and espeak-ng into a sound device that discards everything
(the test's own ~/.asoundrc): without a device speech-dispatcher blocks and Orca stalls. Orca
writes each utterance to its debug log; the log is a pseudo-terminal, so that Orca writes it line
by line (a file it would write in blocks) and the test can wait for what Orca has said.
"""

import os
import re
import shutil
import signal
import subprocess
import threading
import tty

from harness import wait_for

# A line of the log: "<time> - SPEECH OUTPUT: '<utterance>'{<voice>}".
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(?:\{[^{}]*\})?\s*$")


class ScreenReader:
    def __init__(self, desktop, bus, reader):
        self.desktop = desktop
        self.bus = bus
        self.reader = reader
        self.process = None
        self.lines = []
        self._lock = threading.Lock()
        self._terminal = None

    def __enter__(self):
        if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                          capture_output=True).returncode == 0:
            # Orca starts only once no other Orca of the same user runs.
            raise AssertionError("another Orca of this user is running")
        home = self.desktop.env["HOME"]
        with open(os.path.join(home, ".asoundrc"), "w", encoding="utf-8") as sound:
            sound.write("pcm.!default { type null }\n")
        config = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(config, exist_ok=True)
        shutil.copy("/etc/speech-dispatcher/speechd.conf", config)
        with open(os.path.join(config, "speechd.conf"), "a", encoding="utf-8") as conf:
            conf.write('\nAudioOutputMethod "alsa"\n')

        # The test keeps the terminal open too until Orca has ended: reading it fails once no
        # one has it open.
        self._master, self._terminal = os.openpty()
        tty.setraw(self._terminal)
        self._reading = threading.Thread(target=self._read, daemon=True)
        self._reading.start()
        env = dict(self.desktop.env)
        env.update(self.bus.environment())
        try:
            self.process = subprocess.Popen(
                ["orca", "--debug-file", os.ttyname(self._terminal)], env=env,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(self._listening, timeout=60, interval=0.2, what="Orca listening")
            self.wait_said("Screen reader on")
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:  # every writer has closed the terminal
                break
            if not chunk:
                break
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self._lock:
                self.lines.extend(line.decode("utf-8", "replace").rstrip("\r")
                                  for line in complete)
        os.close(self._master)

    def _listening(self):
        """Orca asks for the windows' events once its speech is up."""
        if self.process.poll() is not None:
            raise AssertionError("Orca ended at its start:\n" + "\n".join(self.lines[-40:]))
        return "Window:Activate:" in self.reader.listened_to()

    def said(self):
        """Each utterance so far, in order."""
        with self._lock:
            lines = list(self.lines)
        return [found.group(1) for found in map(SPEECH.search, lines) if found]

    def wait_said(self, text, after=(0, 0), timeout=30):
        """Waits until Orca says the text after the place `after` (utterance, character) of
        what it said; returns the place where the text ends."""
        def find():
            said = self.said()
            index, start = after
            for index in range(after[0], len(said)):
                found = said[index].find(text, start)
                if found >= 0:
                    return index, found + len(text)
                start = 0
            return None

        try:
            return wait_for(find, timeout=timeout, interval=0.1, what=f"Orca to say {text!r}")
        except AssertionError:
            raise AssertionError(f"Orca did not say {text!r}; it said:\n" +
                                 "\n".join(self.said()[max(0, after[0] - 8):])) from None

    def _stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self._terminal is not None:
            os.close(self._terminal)
            self._terminal = None
            self._reading.join(10)
        self._stop_speech()

    def _stop_speech(self):
        # Orca's speech-dispatcher runs on by itself; it is ours by its runtime folder.
        pid_file = os.path.join(self.desktop.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid",
                                "speech-dispatcher.pid")
        try:
            with open(pid_file, encoding="ascii") as file:
                pid = int(file.read().strip())
            os.kill(pid, signal.SIGTERM)
        except (OSError, ValueError):
            return
        wait_for(lambda: not _running(pid), timeout=10, what="speech-dispatcher ended")


def _running(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return stat.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False
