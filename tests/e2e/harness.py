"""The real program on a real X server: Xvfb with openbox, driven with xdotool.

Each Desktop is private: its own display, runtime folder (so the single-copy lock is its own),
home folder and program folder (a copy of the executable, so that its sys/vorn09 is the test's).
A Wayland desktop adds a real compositor: weston's headless backend, beside Xvfb or with its own
XWayland as the X display.
"""

import collections
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = os.environ.get("CHENGLING_PROGRAM", "")
TOOL = os.environ.get("CHENGLING_TOOL", "")
TITLE = "澄翎互动教学反馈系统"
LOGIN = "查询设置登录"
REFUSAL = "^登录$"
# The box that says what is wrong with the settings file, and the hardware settings window: both
# bear the title 硬件设置, so the box is looked for among boxes and the window among windows.
TROUBLE = "^硬件设置$"
SETTINGS = "^硬件设置$"
# The main window's "硬件设置" caption, in the window's own pixels: where the settings road starts.
SETTINGS_ENTRY = (457, 343)
MASTER = "qalmveru"
STORED = "123456"
NOBODY = (65534, 65534)
WAYLAND_SOCKET = "chengling-wayland"

# Pixels as 8-bit RGB, row after row.
Image = collections.namedtuple("Image", "width height rgb")


def wait_for(condition, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class Desktop:
    def __init__(self, width=1024, height=768, wayland=False):
        """wayland: a Wayland compositor runs beside the X display."""
        self.size = (width, height)
        self.wayland = wayland
        self.folder = tempfile.mkdtemp(prefix="chengling-e2e-")
        self.processes = []
        self.env = None

    # -- life cycle ---------------------------------------------------------------------
    def __enter__(self):
        try:
            return self._enter()
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def _enter(self):
        self.runtime_dir = runtime_dir = os.path.join(self.folder, "runtime")
        home = os.path.join(self.folder, "home")
        self.program_dir = os.path.join(self.folder, "program")
        self.bin_dir = os.path.join(self.folder, "bin")
        for path in (runtime_dir, home, self.program_dir, self.bin_dir):
            os.makedirs(path, mode=0o700)
        self.opened_log = os.path.join(self.folder, "opened.log")
        self._write_url_handler()

        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.update({
            "XDG_RUNTIME_DIR": runtime_dir,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "PATH": self.bin_dir + os.pathsep + os.environ.get("PATH", ""),
            "QT_QPA_PLATFORM": "xcb",
        })
        self.env.pop("QT_SCALE_FACTOR", None)
        self._start_displays()
        self._install()
        return self

    def _install(self):
        shutil.copy2(PROGRAM, os.path.join(self.program_dir, "chengling"))

    def _start_displays(self):
        width, height = self.size
        self._start_x_server(["Xvfb", "-screen", "0", f"{width}x{height}x24"],
                             lambda: "Xvfb did not start")
        self._start_window_manager()
        if self.wayland:
            self._start_compositor()

    def _start_x_server(self, command, failure):
        """Starts the X server `command` on a free display, which it names on a pipe, and makes it
        the display of the desktop; `failure()` says why when it names none."""
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            [command[0], "-displayfd", str(write_end), *command[1:], "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(server)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise RuntimeError(failure())
        self.env["DISPLAY"] = f":{display}"

    def _start_compositor(self, *options):
        """weston on its headless backend; its clients (shell, XWayland) end with it."""
        self.compositor_log = os.path.join(self.folder, "weston.log")
        width, height = self.size
        # --debug lets weston-screenshooter read what the compositor shows.
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--width={width}",
             f"--height={height}", f"--socket={WAYLAND_SOCKET}", "--idle-time=0", "--debug",
             f"--log={self.compositor_log}", *options],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(weston)
        wait_for(lambda: "weston-desktop-shell" in self.compositor_said() or weston.poll(),
                 timeout=30, what="weston")
        if weston.poll() is not None:
            raise RuntimeError(f"weston did not start: {self.compositor_said()}")
        self.env["WAYLAND_DISPLAY"] = WAYLAND_SOCKET

    def compositor_said(self):
        if not os.path.exists(self.compositor_log):
            return ""
        with open(self.compositor_log, encoding="utf-8", errors="replace") as log:
            return log.read()

    def _start_window_manager(self):
        # Under load openbox can be slow to take the screen, or give up when the display is not
        # ready yet: it is started again until it manages the screen.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            openbox = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            self.processes.append(openbox)
            while openbox.poll() is None and time.monotonic() < deadline:
                if "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(
                        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False):
                    self._wait_until_windows_are_managed(openbox, deadline)
                    return
                time.sleep(0.1)
        raise AssertionError("openbox did not start")

    def _wait_until_windows_are_managed(self, openbox, deadline):
        """openbox claims the screen before it takes windows: a window mapped in between is never
        managed, nor shown (a program started then waited for its main window for ever). A probe
        window is mapped, again and again, until openbox manages it; it goes with its connection."""
        from Xlib import X, display as xdisplay  # Debian's python3-xlib

        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            probe = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            wm_state = connection.intern_atom("WM_STATE")
            while openbox.poll() is None and time.monotonic() < deadline:
                probe.map()
                connection.sync()
                for _ in range(10):
                    if probe.get_full_property(wm_state, X.AnyPropertyType):
                        return
                    time.sleep(0.05)
            raise AssertionError("openbox did not take windows")
        finally:
            connection.close()

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                # Ended in order, weston removes its XWayland's lock file and socket in /tmp.
                process.send_signal(signal.SIGTERM if process.args[0] == "weston" else
                                    signal.SIGKILL)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def _write_url_handler(self):
        # Stands in for the desktop's URL handler: notes each address it is asked to open, and
        # the Qt platform it was handed.
        path = os.path.join(self.bin_dir, "xdg-open")
        self.handler_platform_log = os.path.join(self.folder, "handler-platform.log")
        with open(path, "w", encoding="utf-8") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened_log}"\n'
                         f'printf "%s\\n" "${{QT_QPA_PLATFORM-(unset)}}"'
                         f' >> "{self.handler_platform_log}"\n')
        os.chmod(path, stat.S_IRWXU)

    # -- the program --------------------------------------------------------------------
    def settings_file(self):
        return os.path.join(self.program_dir, "sys", "vorn09")

    def start(self, extra_env=None, user=None, args=(), system_config=None):
        """extra_env: variables to set, None for one to unset.
        user: (uid, gid) of an unprivileged user to run the program as, e.g. (65534, 65534).
        system_config: a folder whose contents the program finds as the machine's /etc/xdg (needs
        root): it runs in a mount namespace of its own, with a tmpfs over /etc/xdg holding a copy
        of them, as an administrator's machine would have them."""
        env = dict(self.env)
        command = [os.path.join(self.program_dir, "chengling"), *args]
        folder = None
        if user is not None:
            env.update(self._folders_for(*user))
            command = ["setpriv", f"--reuid={user[0]}", f"--regid={user[1]}", "--clear-groups",
                       *command]
            # Started in the tests' folder (the build tree, perhaps in a private /root), that
            # user would be in a folder it cannot enter.
            folder = self.program_dir
        if system_config is not None:
            # unshare makes every mount private first, so nothing mounted here reaches the
            # machine; the program keeps the process, so its pid is this process's.
            command = ["unshare", "--mount", "sh", "-c",
                       'mount -t tmpfs -o mode=0755 chengling-test /etc/xdg && '
                       'cp -a "$0"/. /etc/xdg/ && exec "$@"', system_config, *command]
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        process = subprocess.Popen(command, env=env, cwd=folder,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def _folders_for(self, uid, gid):
        # The program folder becomes reachable by that user; runtime and home stay private to it.
        # The folders above it must let every user through (TMPDIR may name a private one).
        above = os.path.dirname(self.folder)
        while True:
            if not os.stat(above).st_mode & stat.S_IXOTH:
                raise unittest.SkipTest(f"user {uid} cannot enter {above}; set TMPDIR to a "
                                        "folder every user can enter")
            if above == os.path.dirname(above):
                break
            above = os.path.dirname(above)
        os.chmod(self.folder, 0o711)
        os.chmod(self.program_dir, 0o755)
        own = os.path.join(self.folder, f"user-{uid}")
        folders = {"XDG_RUNTIME_DIR": os.path.join(own, "runtime"),
                   "HOME": os.path.join(own, "home")}
        for path in (own, *folders.values()):
            os.makedirs(path, mode=0o700, exist_ok=True)
            os.chown(path, uid, gid)
        folders["XDG_CONFIG_HOME"] = os.path.join(folders["HOME"], ".config")
        return folders

    def opened(self):
        return _lines(self.opened_log)

    def handler_platforms(self):
        """QT_QPA_PLATFORM as the URL handler saw it, once per start; "(unset)" when unset."""
        return _lines(self.handler_platform_log)

    # -- X --------------------------------------------------------------------------------
    def run(self, command, check=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *map(str, args)], check=check)

    def windows(self, pid=None, name=None, box=None):
        """box: True for message boxes only, False for the program's own windows only (the
        hardware settings window and its boxes share the title 硬件设置)."""
        args = ["search", "--all", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", pid]
        args += ["--name", name if name is not None else "."]
        found = [int(w) for w in self._search(*args).split()]
        if box is not None:
            found = [w for w in found if self.is_box(w) == box]
        return found

    def _search(self, *args):
        """xdotool search, again when a window closed while it walked the tree: xdotool then ends
        on BadWindow with nothing found, as if no window were open at all."""
        for _ in range(100):
            result = subprocess.run(["xdotool", *map(str, args)], env=self.env,
                                    capture_output=True, text=True)
            if "BadWindow" not in result.stderr:
                return result.stdout
            time.sleep(0.02)
        raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr}")

    def wait_window(self, pid=None, name=None, timeout=10.0, box=None):
        return wait_for(lambda: self.windows(pid, name, box), timeout,
                        what=f"window {name!r}")[0]

    def is_box(self, window):
        return "_NET_WM_WINDOW_TYPE_DIALOG" in self.prop(window, "_NET_WM_WINDOW_TYPE")

    def geometry(self, window):
        """Position and size of the window's client area on the screen."""
        info = self.run(["xwininfo", "-id", str(window)])
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def clients(self):
        """The window manager's client windows, read in one go: (id, pid, title, width, height)."""
        from Xlib import X, display as xdisplay, error  # Debian's python3-xlib

        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            atom = connection.intern_atom
            root = connection.screen().root
            listed = root.get_full_property(atom("_NET_CLIENT_LIST"), X.AnyPropertyType)
            result = []
            for window_id in (listed.value if listed else []):
                window = connection.create_resource_object("window", window_id)
                try:
                    pid = window.get_full_property(atom("_NET_WM_PID"), X.AnyPropertyType)
                    name = window.get_full_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"))
                    geometry = window.get_geometry()
                except (error.BadWindow, error.BadDrawable):
                    continue  # closed since the list was read
                result.append((window_id, pid.value[0] if pid else None,
                               name.value.decode() if name else "", geometry.width,
                               geometry.height))
            return result
        finally:
            connection.close()

    def prop(self, window, name):
        return self.run(["xprop", "-id", str(window), name], check=False)

    def title(self, window):
        return self.xdotool("getwindowname", window).strip()

    def iconic(self, window):
        return "Iconic" in self.prop(window, "WM_STATE")

    def click(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)

    def double_click(self, x, y):
        """Two clicks as quick as a hand's double-click."""
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", "--repeat", 2, "--delay", 80, 1)

    def drag(self, start, end, button=1, steps=8):
        x, y = start
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("mousedown", button)
        time.sleep(0.1)
        for step in range(1, steps + 1):
            self.xdotool("mousemove", x + (end[0] - x) * step // steps,
                         y + (end[1] - y) * step // steps)
            time.sleep(0.03)
        time.sleep(0.1)
        self.xdotool("mouseup", button)
        time.sleep(0.2)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def screenshot(self, path):
        self.run(["import", "-window", "root", path])

    def window_image(self, window, size=None):
        """The X window's own pixels; brought to size (width, height) when given."""
        resize = ["-resize", "{}x{}!".format(*size)] if size else []
        return _ppm(self.run_bytes(["import", "-window", str(window), *resize, "-depth", "8",
                                    "ppm:-"]))

    def cursor_image(self):
        """The pointer's picture as the X server shows it (XFIXES), to tell the hourglass."""
        from Xlib import display as xdisplay

        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            connection.xfixes_query_version()
            return list(connection.xfixes_get_cursor_image(connection.screen().root).cursor_image)
        finally:
            connection.close()

    # -- Wayland ---------------------------------------------------------------------------
    def compositor_image(self):
        """What the Wayland compositor shows on its output, X and Wayland clients alike."""
        folder = tempfile.mkdtemp(dir=self.folder)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, check=True,
                       capture_output=True)
        [name] = os.listdir(folder)
        return _ppm(self.run_bytes(["convert", os.path.join(folder, name), "-depth", "8",
                                    "ppm:-"]))

    def run_bytes(self, command):
        return subprocess.run(command, env=self.env, capture_output=True, check=True).stdout


class TwoMonitorDesktop(Desktop):
    """One wide Xvfb screen split into RandR monitors, each (width, height, x, y) in device pixels,
    the first primary: a laptop with a projector beside it. Qt sees each monitor as a screen,
    named MONITOR-1, MONITOR-2… by its place in the list."""

    def __init__(self, monitors):
        super().__init__(max(x + w for w, h, x, y in monitors),
                         max(y + h for w, h, x, y in monitors))
        self.monitors = list(monitors)

    def _start_window_manager(self):
        helper = os.environ.get("CHENGLING_TWO_MONITORS", "")
        if not helper:
            raise AssertionError("the two_monitors helper was not built: install libx11-dev and "
                                 "libxrandr-dev (scripts/test does) and configure again")
        # Before the window manager, so that it starts with the monitors in place.
        self.splitter = subprocess.Popen(
            [helper, *map(_monitor_geometry, self.monitors)], env=self.env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.processes.append(self.splitter)
        self._wait_for_monitors()
        super()._start_window_manager()

    def __exit__(self, *exc):
        super().__exit__(*exc)
        splitter = getattr(self, "splitter", None)
        for pipe in (splitter.stdin, splitter.stdout, splitter.stderr) if splitter else ():
            pipe.close()

    def _wait_for_monitors(self):
        if self.splitter.stdout.readline().strip() != "ready":
            raise RuntimeError(f"the monitors were not set: {self.splitter.stderr.read()}")

    def set_monitors(self, monitors):
        """The monitors anew, by place: None for one unplugged, (width, height, x, y) for one
        moved or plugged in; the first one left becomes the primary."""
        self.splitter.stdin.write(" ".join(map(_monitor_geometry, monitors)) + "\n")
        self.splitter.stdin.flush()
        self._wait_for_monitors()
        self.monitors = list(monitors)

    def monitor_of(self, window):
        """The index of the monitor that holds the centre of the window's client area."""
        x, y, width, height = self.geometry(window)
        centre_x, centre_y = x + width / 2, y + height / 2
        for index, monitor in enumerate(self.monitors):
            if monitor and self.within(monitor, (centre_x, centre_y, 0, 0)):
                return index
        return None

    def wholly_on(self, window, index):
        """Whether the window's client area stands wholly on monitor `index`."""
        return bool(self.monitors[index]) and self.within(self.monitors[index],
                                                         self.geometry(window))

    @staticmethod
    def within(monitor, rect):
        w, h, mx, my = monitor
        x, y, width, height = rect
        return mx <= x and x + width <= mx + w and my <= y and y + height <= my + h


def _monitor_geometry(monitor):
    if monitor is None:
        return "-"
    w, h, x, y = monitor
    return f"{w}x{h}+{x}+{y}"


class XWaylandDesktop(Desktop):
    """A Wayland desktop whose X display is the compositor's own XWayland, as on GNOME."""

    def __init__(self, width=1024, height=768):
        super().__init__(width, height, wayland=True)

    def _start_displays(self):
        self._start_compositor("--xwayland")
        listening = re.search(r"xserver listening on display (:\d+)", self.compositor_said())
        if not listening:
            raise RuntimeError(f"weston started no XWayland: {self.compositor_said()}")
        self.env["DISPLAY"] = listening.group(1)


def find_image(part, whole):
    """Every place (x, y) where the whole image holds the part pixel for pixel."""
    row_bytes = part.width * 3
    first_row = part.rgb[:row_bytes]
    places = []
    start = whole.rgb.find(first_row)
    while start >= 0:
        pixel = start // 3
        x, y = pixel % whole.width, pixel // whole.width
        if (start % 3 == 0 and x + part.width <= whole.width
                and y + part.height <= whole.height
                and all(whole.rgb[((y + row) * whole.width + x) * 3:][:row_bytes]
                        == part.rgb[row * row_bytes:(row + 1) * row_bytes]
                        for row in range(part.height))):
            places.append((x, y))
        start = whole.rgb.find(first_row, start + 1)
    return places


def _ppm(data):
    """A binary PPM as ImageMagick writes it: P6, width, height, 255, then the pixels."""
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not header:
        raise ValueError("not a binary PPM")
    return Image(int(header.group(1)), int(header.group(2)), data[header.end():])


def _lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as log:
        return log.read().splitlines()


def answer_box(desktop, boxes, title, activate=True, attempts=1, before=None, timeout=10.0):
    """Answers the box with Enter once `boxes()`, the boxes meant, lists it; returns when it has
    gone. activate: the box is activated first (a check of where the keyboard goes leaves that to
    the program). before(box): runs before the key. attempts: how often a box that stays is
    answered (Wine can drop the key)."""
    box = wait_for(boxes, timeout=timeout, what=f"the {title} box")[0]
    if before:
        before(box)
    for attempt in range(attempts):
        if activate:
            desktop.xdotool("windowactivate", "--sync", box)
        desktop.key("Return")
        try:
            wait_for(lambda: box not in boxes(), timeout=timeout, what=f"the {title} box closed")
            return
        except AssertionError:
            if attempt == attempts - 1:
                raise
            print(f"the {title} box missed its key; answering it again", file=sys.stderr)


def make_file(path, password=STORED):
    """A settings file made with the settings-file tool."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run([TOOL, "create", path], input=password + "\n", text=True, check=True,
                   capture_output=True)


class SettingsRoadDriver:
    """Drives the settings road of the program in self.desktop: the entry, the login, the boxes."""

    def start(self, user=None, extra_env=None, system_config=None):
        self.program = self.desktop.start(extra_env=extra_env, user=user,
                                          system_config=system_config)
        self.addCleanup(stop, self.program)
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)

    def windows(self, name, box=None):
        return self.desktop.windows(pid=self.program.pid, name=name, box=box)

    def answer_box(self, title):
        answer_box(self.desktop, lambda: self.windows(title, box=True), title)

    def use_entry(self, told):
        """Clicks "硬件设置"; returns the login window once any box about the file is answered."""
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3, what="the main window")
        x, y, _, _ = self.desktop.geometry(self.main)
        self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
        if told:
            self.answer_box(TROUBLE)
        login = self.desktop.wait_window(pid=self.program.pid, name=LOGIN)
        if not told:
            time.sleep(0.5)
            self.assertEqual(self.windows(TROUBLE, box=True), [], "a usable file was reported")
        self.assertTrue(self.desktop.iconic(self.main))
        return login

    def enter(self, login, password):
        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.key("ctrl+a", "BackSpace")
        if password:
            self.desktop.type_text(password)
        self.desktop.key("Return")

    def refused(self, login, password):
        self.enter(login, password)
        answer = wait_for(lambda: self.windows(REFUSAL) or self.windows(SETTINGS, box=False),
                          timeout=10, what=f"an answer to {password!r}")
        self.assertEqual(self.windows(SETTINGS, box=False), [],
                         f"{password!r} opened the hardware settings")
        self.assertEqual(self.desktop.title(answer[0]), "登录")
        self.answer_box(REFUSAL)
        self.assertEqual(self.windows(LOGIN), [login], f"{password!r} closed the login")
        self.assertEqual(self.windows(SETTINGS, box=False), [])

    def accepted(self, login, password):
        self.enter(login, password)
        settings = self.desktop.wait_window(pid=self.program.pid, name=SETTINGS, timeout=5,
                                            box=False)
        self.assertEqual(self.windows(LOGIN), [])
        sx, sy, _, _ = self.desktop.geometry(settings)
        self.desktop.click(sx + 253, sy + 170)  # 取消
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3,
                 what="the main window restored")
        self.assertEqual(self.windows(SETTINGS, box=False), [])

    def cancel(self, login):
        lx, ly, _, _ = self.desktop.geometry(login)
        self.desktop.click(lx + 285, ly + 124)
        wait_for(lambda: not self.windows(LOGIN), timeout=3, what="the login closed")

    def assert_running(self):
        time.sleep(0.2)
        self.assertIsNone(self.program.poll(), "the program ended")
        self.assertTrue(self.windows(TITLE))


def stop(process, timeout=5.0):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    return process.wait(timeout)
