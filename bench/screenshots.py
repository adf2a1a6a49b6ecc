"""Takes a picture of every window and every message box of the real program at each display
scale, on a private Xvfb + openbox, worked with the keyboard as a teacher would. Each picture holds
the window as the desktop shows it, the window manager's frame included. For people to look at:
nothing here passes or fails on what the pictures show. Run by scripts/screenshots."""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402  (needs the path above)
from harness import TITLE, Desktop, make_file, stop, wait_for  # noqa: E402

SCALES = ("1", "1.25", "1.5", "1.75", "2")
NOTICE = "^软件提示$"
LOGIN = "^查询设置登录$"
SETTINGS = "^硬件设置$"
PASSWORD = "123456"


class Camera:
    def __init__(self, desktop, folder, scale):
        self.desktop = desktop
        self.folder = folder
        self.percent = round(float(scale) * 100)
        self.scale = scale
        self.taken = []

    def start(self, extra_env=None):
        env = {"QT_SCALE_FACTOR": self.scale, **(extra_env or {})}
        program = self.desktop.start(extra_env=env)
        self.desktop.wait_window(pid=program.pid, name=TITLE, timeout=30)
        return program

    def key(self, *keys):
        for key in keys:
            self.desktop.key(key)
            time.sleep(0.2)

    def window(self, program, name, box=None):
        return self.desktop.wait_window(pid=program.pid, name=name, box=box, timeout=15)

    def take(self, window, what):
        """The window with its frame, cut from the screen once it has been painted."""
        extents = self.desktop.prop(window, "_NET_FRAME_EXTENTS").partition("=")[2]
        left, right, top, bottom = (int(v) for v in extents.split(",")) if extents else (0,) * 4
        x, y, width, height = self.desktop.geometry(window)
        box = f"{width + left + right}x{height + top + bottom}+{x - left}+{y - top}"
        path = os.path.join(self.folder, f"{self.percent}-{what}.png")
        # Painting can lag behind the map on a loaded machine: a painted window has many colours.
        for _ in range(40):
            time.sleep(0.25)
            self.desktop.run(["import", "-window", "root", "-crop", box, "+repage", path])
            colours = int(self.desktop.run(["convert", path, "-format", "%k", "info:"]))
            if colours > 16:
                break
        self.taken.append(path)

    def answer(self, program, title, what):
        box = self.window(program, title, box=True)
        self.desktop.xdotool("windowactivate", "--sync", box)
        self.take(box, what)
        self.key("Return")
        wait_for(lambda: box not in self.desktop.windows(pid=program.pid), timeout=5,
                 what=f"the {what} box answered")

    def settings_road(self):
        """Main window, notice, login, refusal, hardware settings and its message."""
        program = self.start()
        main = self.window(program, TITLE)
        self.take(main, "main")
        self.key("Tab", "Tab", "Tab", "Tab", "Return")  # 设置查询
        self.take(self.window(program, NOTICE), "notice")
        self.key("Escape")
        self.key("Tab", "Tab", "Tab", "Return")  # 硬件设置
        login = self.window(program, LOGIN)
        time.sleep(0.3)
        self.take(login, "login")
        self.desktop.type_text("000000")
        self.key("Return")
        self.answer(program, "^登录$", "box-wrong-password")
        self.key("ctrl+a", "BackSpace")
        self.desktop.type_text(PASSWORD)
        self.key("Return")
        settings = self.window(program, SETTINGS, box=False)
        self.take(settings, "settings")
        self.key("Down", "Down", "Down", "Tab", "Return")  # ROV-K71, 确定
        self.answer(program, SETTINGS, "box-model-set")
        wait_for(lambda: not self.desktop.iconic(main), timeout=5, what="the main window back")

        second = self.start_refused()
        self.answer(second, ".", "box-second-copy")
        stop(program)

    def start_refused(self):
        program = self.desktop.start(extra_env={"QT_SCALE_FACTOR": self.scale})
        self.window(program, ".", box=True)
        return program

    def missing_file(self):
        os.replace(self.desktop.settings_file(), self.desktop.settings_file() + ".away")
        try:
            program = self.start()
            self.key("shift+Tab", "shift+Tab", "Return")  # 硬件设置
            self.answer(program, SETTINGS, "box-missing-file")
            self.window(program, LOGIN)
            self.key("Escape")
            stop(program)
        finally:
            os.replace(self.desktop.settings_file() + ".away", self.desktop.settings_file())

    def no_browser(self):
        # A PATH with no URL handler on it.
        nowhere = os.path.join(self.desktop.folder, "nowhere")
        os.makedirs(nowhere, exist_ok=True)
        program = self.start({"PATH": nowhere})
        self.key("shift+Tab", "Return")  # the product page
        self.answer(program, ".", "box-no-browser")
        stop(program)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--scales", nargs="+", default=SCALES)
    options = parser.parse_args()
    harness.PROGRAM = options.program
    harness.TOOL = options.tool
    os.makedirs(options.folder, exist_ok=True)
    for scale in options.scales:
        # Large enough for the main window at 200 %.
        with Desktop(1280, 1024) as desktop:
            make_file(desktop.settings_file(), PASSWORD)
            camera = Camera(desktop, options.folder, scale)
            camera.settings_road()
            camera.missing_file()
            camera.no_browser()
            for path in camera.taken:
                print(path)


if __name__ == "__main__":
    main()
