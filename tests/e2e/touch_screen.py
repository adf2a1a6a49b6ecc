"""A display with a real touch panel: what a window manager does with a finger shows only there.

Xorg stands in for Xvfb, with the dummy video driver, and its inputtest input driver makes the
panel: real XI2 touch, turned into pointer events by the server as a panel's are. The touch_panel
helper speaks the driver's protocol; the driver takes one client, so the helper stays connected.
"""

import os
import subprocess
import time
import unittest

from harness import Desktop, wait_for

CONFIG = """\
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "{width}x{height}"
    EndSubSection
EndSection
Section "InputDevice"
    Identifier "panel"
    Driver "inputtest"
    Option "DeviceType" "Touch"
    Option "TouchCount" "2"
    Option "SocketPath" "{socket}"
EndSection
Section "ServerLayout"
    Identifier "layout"
    Screen "screen"
    InputDevice "panel" "SendCoreEvents"
EndSection
"""


class TouchDesktop(Desktop):
    """Xorg with a touch panel over the whole screen (a VESA mode: 1024x768, 1280x1024), and
    openbox. touch_*, tap and drag_touch work it with a finger; the mouse works through xdotool."""

    def __init__(self, width=1280, height=1024):
        super().__init__(width, height)
        self._touches = 0

    def _start_displays(self):
        panel = os.environ.get("CHENGLING_TOUCH_PANEL", "")
        if not panel:
            raise AssertionError("the touch_panel helper was not built: install xserver-xorg-dev "
                                 "(scripts/test does) and configure again")
        if os.geteuid() != 0:
            raise unittest.SkipTest("Xorg with the dummy driver is started as root")
        width, height = self.size
        socket = os.path.join(self.folder, "panel.socket")
        config = os.path.join(self.folder, "xorg.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write(CONFIG.format(width=width, height=height, socket=socket))
        empty = os.path.join(self.folder, "xorg.conf.d")
        os.makedirs(empty)
        self._start_x_server(
            ["Xorg", "-config", config, "-configdir", empty, "-logfile",
             os.path.join(self.folder, "xorg.log"), "-noreset", "-novtswitch"],
            lambda: f"Xorg did not start: {self._xorg_log()}")
        wait_for(lambda: os.path.exists(socket), timeout=10, what="the touch panel's socket")
        self.panel = subprocess.Popen([panel, socket, str(width), str(height)],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.processes.append(self.panel)
        self._start_window_manager()

    def _xorg_log(self):
        path = os.path.join(self.folder, "xorg.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as log:
            return log.read()[-2000:]

    def touch(self, kind, x, y):
        """One touch event at screen pixel (x, y): begin, update or end; returns once the server
        has taken it."""
        if kind == "begin":
            self._touches += 1
        self.panel.stdin.write(f"{kind} {self._touches} {x} {y}\n")
        self.panel.stdin.flush()
        if self.panel.stdout.readline().strip() != "ok":
            raise RuntimeError("the touch panel went away")

    def tap(self, x, y):
        self.touch("begin", x, y)
        time.sleep(0.05)
        self.touch("end", x, y)

    def drag_touch(self, start, distance, steps):
        """A finger put down at start, moved by distance in even steps at a hand's pace, lifted."""
        x, y = start
        self.touch("begin", x, y)
        for step in range(1, steps + 1):
            time.sleep(0.03)
            self.touch("update", x + distance[0] * step // steps, y + distance[1] * step // steps)
        time.sleep(0.03)
        self.touch("end", x + distance[0], y + distance[1])
