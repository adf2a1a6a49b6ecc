"""Opens and closes the notice, the login and the hardware settings window of the real program
many times on a private Xvfb + openbox, and prints its memory (VmRSS, VmHWM) and open files as it
goes. Numbers only: nothing here passes or fails on them. Run by scripts/soak."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import harness  # noqa: E402  (needs the path above)
from harness import TITLE, Desktop, stop, wait_for  # noqa: E402

LOGIN = "查询设置登录"
NOTICE = "^软件提示$"
SETTINGS = "^硬件设置$"
PASSWORD = "123456"
# Points in window pixels.
SET_BUTTON = (451, 258)
ENTRY = (457, 343)
NOTICE_CANCEL = (253, 162)
LOGIN_CANCEL = (285, 124)
SETTINGS_CANCEL = (253, 170)


def memory(pid):
    values = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(value.split()[0])
    return values["VmRSS"], values["VmHWM"], len(os.listdir(f"/proc/{pid}/fd"))


class Soak:
    def __init__(self, desktop, program):
        self.desktop = desktop
        self.program = program
        self.main = desktop.wait_window(pid=program.pid, name=TITLE)
        time.sleep(0.5)

    def click_in(self, window, point):
        x, y, _, _ = self.desktop.geometry(window)
        self.desktop.click(x + point[0], y + point[1])

    def window(self, name):
        return self.desktop.wait_window(pid=self.program.pid, name=name, timeout=10)

    def gone(self, window, name):
        wait_for(lambda: window not in self.desktop.windows(pid=self.program.pid, name=name),
                 timeout=10, what=f"{name} closed")

    def main_back(self):
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=10, what="the main window")
        time.sleep(0.05)

    def notice(self):
        self.click_in(self.main, SET_BUTTON)
        notice = self.window(NOTICE)
        self.click_in(notice, NOTICE_CANCEL)
        self.gone(notice, NOTICE)

    def login_cancelled(self):
        self.click_in(self.main, ENTRY)
        login = self.window(LOGIN)
        self.click_in(login, LOGIN_CANCEL)
        self.gone(login, LOGIN)
        self.main_back()

    def settings_cancelled(self):
        self.click_in(self.main, ENTRY)
        login = self.window(LOGIN)
        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.type_text(PASSWORD)
        self.desktop.key("Return")
        settings = self.window(SETTINGS)
        self.click_in(settings, SETTINGS_CANCEL)
        self.gone(settings, SETTINGS)
        self.main_back()

    def cycle(self):
        self.notice()
        self.login_cancelled()
        self.settings_cancelled()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True, help="chengling-settings, to make the file")
    parser.add_argument("--cycles", type=int, default=1000)
    parser.add_argument("--every", type=int, default=100, help="cycles between samples")
    args = parser.parse_args()
    harness.PROGRAM = args.program

    with Desktop() as desktop:
        settings_file = desktop.settings_file()
        os.makedirs(os.path.dirname(settings_file))
        subprocess.run([args.tool, "create", settings_file], input=PASSWORD + "\n", text=True,
                       check=True, capture_output=True)
        program = desktop.start()
        try:
            soak = Soak(desktop, program)
            print(f"{'cycle':>6} {'VmRSS KiB':>10} {'VmHWM KiB':>10} {'fds':>4} {'seconds':>8}")
            started = time.monotonic()

            def sample(cycle):
                rss, hwm, fds = memory(program.pid)
                print(f"{cycle:>6} {rss:>10} {hwm:>10} {fds:>4} {time.monotonic() - started:>8.0f}",
                      flush=True)

            sample(0)
            for cycle in range(1, args.cycles + 1):
                soak.cycle()
                # Cycle 1 shows the program once every window has been made.
                if cycle == 1 or cycle % args.every == 0 or cycle == args.cycles:
                    sample(cycle)
        finally:
            stop(program)


if __name__ == "__main__":
    main()
