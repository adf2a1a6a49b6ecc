"""The real program on a real X server: Xvfb with openbox, driven with xdotool.

Each Desktop is private: its own display, runtime folder (so the single-copy lock is its own),
home folder and program folder (a copy of the executable, so that its sys/vorn09 is the test's).
"""

import os
import shutil
import signal
import stat
import subprocess
import tempfile
import time

PROGRAM = os.environ.get("CHENGLING_PROGRAM", "")
TOOL = os.environ.get("CHENGLING_TOOL", "")
TITLE = "澄翎互动教学反馈系统"
LOGIN = "查询设置登录"
REFUSAL = "^登录$"
TROUBLE = "^硬件设置$"  # the box that says what is wrong with the settings file
SETTINGS = "^Form1$"  # the hardware settings window's own title text, shown nowhere
MASTER = "qalmveru"
STORED = "123456"
NOBODY = (65534, 65534)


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
    def __init__(self, width=1024, height=768):
        self.size = (width, height)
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
        read_end, write_end = os.pipe()
        width, height = self.size
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")

        runtime_dir = os.path.join(self.folder, "runtime")
        home = os.path.join(self.folder, "home")
        self.program_dir = os.path.join(self.folder, "program")
        self.bin_dir = os.path.join(self.folder, "bin")
        for path in (runtime_dir, home, self.program_dir, self.bin_dir):
            os.makedirs(path, mode=0o700)
        self.opened_log = os.path.join(self.folder, "opened.log")
        self._write_url_handler()

        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": f":{display}",
            "XDG_RUNTIME_DIR": runtime_dir,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "PATH": self.bin_dir + os.pathsep + os.environ.get("PATH", ""),
            "QT_QPA_PLATFORM": "xcb",
        })
        self.env.pop("QT_SCALE_FACTOR", None)
        self._start_window_manager()
        shutil.copy2(PROGRAM, os.path.join(self.program_dir, "chengling"))
        return self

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
                    return
                time.sleep(0.1)
        raise AssertionError("openbox did not start")

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def _write_url_handler(self):
        # Stands in for the desktop's URL handler: notes each address it is asked to open.
        path = os.path.join(self.bin_dir, "xdg-open")
        with open(path, "w", encoding="utf-8") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened_log}"\n')
        os.chmod(path, stat.S_IRWXU)

    # -- the program --------------------------------------------------------------------
    def settings_file(self):
        return os.path.join(self.program_dir, "sys", "vorn09")

    def start(self, extra_env=None, user=None, args=()):
        """user: (uid, gid) of an unprivileged user to run the program as, e.g. (65534, 65534)."""
        env = dict(self.env)
        command = [os.path.join(self.program_dir, "chengling"), *args]
        if user is not None:
            env.update(self._folders_for(*user))
            command = ["setpriv", f"--reuid={user[0]}", f"--regid={user[1]}", "--clear-groups",
                       *command]
        env.update(extra_env or {})
        process = subprocess.Popen(command, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def _folders_for(self, uid, gid):
        # The program folder becomes reachable by that user; runtime and home stay private to it.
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
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log, encoding="utf-8") as log:
            return log.read().splitlines()

    # -- X --------------------------------------------------------------------------------
    def run(self, command, check=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *map(str, args)], check=check)

    def windows(self, pid=None, name=None):
        args = ["search", "--all", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", pid]
        args += ["--name", name if name is not None else "."]
        return [int(w) for w in self.xdotool(*args, check=False).split()]

    def wait_window(self, pid=None, name=None, timeout=10.0):
        return wait_for(lambda: self.windows(pid, name), timeout, what=f"window {name!r}")[0]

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
        from Xlib import X, display as xdisplay  # Debian's python3-xlib

        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            atom = connection.intern_atom
            root = connection.screen().root
            listed = root.get_full_property(atom("_NET_CLIENT_LIST"), X.AnyPropertyType)
            result = []
            for window_id in (listed.value if listed else []):
                window = connection.create_resource_object("window", window_id)
                pid = window.get_full_property(atom("_NET_WM_PID"), X.AnyPropertyType)
                name = window.get_full_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"))
                geometry = window.get_geometry()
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


def make_file(path, password=STORED):
    """A settings file made with the settings-file tool."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run([TOOL, "create", path], input=password + "\n", text=True, check=True,
                   capture_output=True)


class SettingsRoadDriver:
    """Drives the settings road of the program in self.desktop: the entry, the login, the boxes."""

    def start(self, user=None, extra_env=None):
        self.program = self.desktop.start(extra_env=extra_env, user=user)
        self.addCleanup(stop, self.program)
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)

    def windows(self, name):
        return self.desktop.windows(pid=self.program.pid, name=name)

    def answer_box(self, title):
        box = self.desktop.wait_window(pid=self.program.pid, name=title)
        self.desktop.xdotool("windowactivate", "--sync", box)
        self.desktop.key("Return")
        wait_for(lambda: box not in self.windows(title), timeout=3,
                 what=f"the {title} box closed")

    def use_entry(self, told):
        """Clicks "硬件设置"; returns the login window once any box about the file is answered."""
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3, what="the main window")
        x, y, _, _ = self.desktop.geometry(self.main)
        self.desktop.click(x + 457, y + 343)
        if told:
            self.answer_box(TROUBLE)
        login = self.desktop.wait_window(pid=self.program.pid, name=LOGIN)
        if not told:
            time.sleep(0.5)
            self.assertEqual(self.windows(TROUBLE), [], "a usable file was reported")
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
        answer = wait_for(lambda: self.windows(REFUSAL) or self.windows(SETTINGS), timeout=10,
                          what=f"an answer to {password!r}")
        self.assertEqual(self.windows(SETTINGS), [], f"{password!r} opened the hardware settings")
        self.assertEqual(self.desktop.title(answer[0]), "登录")
        self.answer_box(REFUSAL)
        self.assertEqual(self.windows(LOGIN), [login], f"{password!r} closed the login")
        self.assertEqual(self.windows(SETTINGS), [])

    def accepted(self, login, password):
        self.enter(login, password)
        settings = self.desktop.wait_window(pid=self.program.pid, name=SETTINGS, timeout=5)
        self.assertEqual(self.windows(LOGIN), [])
        sx, sy, _, _ = self.desktop.geometry(settings)
        self.desktop.click(sx + 253, sy + 170)  # 取消
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3,
                 what="the main window restored")
        self.assertEqual(self.windows(SETTINGS), [])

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
