"""The Windows program as a school installs it: the installer run silently in a fresh Wine prefix,
then the installed program checked on screen as a teacher meets it."""

import os
import re
import signal
import subprocess
import sys
import unittest

from wine_desktop import BROWSER, FOLDER, WineDesktop, time, wait_for

TITLE = "澄翎互动教学反馈系统"
PRODUCT_PAGE = "http://www.chengling.com.cn/rov-k80.html"
NOTICE = "软件提示"
LOGIN = "查询设置登录"
SETTINGS = "硬件设置"  # also the title of the settings window's boxes
# The tests run in a Chinese locale: the tool reads and writes code page 936.
CODE_PAGE = "gbk"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Chengling Setup"
SETTINGS_KEY = "HKCU\\Software\\Chengling\\chengling"
# The Linux program's main window, which the Windows one is to match.
REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                         "screenshot.png")
# Where the screenshots at each display scale are kept for a look (scripts/windows test sets it).
SCREENSHOTS = os.environ.get("CHENGLING_SCREENSHOTS", "")
# A stored password in characters of code page 936 beyond ASCII.
CHINESE_PASSWORD = "中文12"


def reg_export(desktop, key):
    """The values of a registry key, read from reg's UTF-16 export."""
    path = os.path.join(desktop.folder, "export.reg")
    if os.path.exists(path):
        os.remove(path)
    if desktop.wine("reg", "export", key, "Z:" + path.replace("/", "\\"), check=False).returncode:
        return None
    with open(path, encoding="utf-16") as exported:
        values = {}
        for line in exported.read().splitlines():
            name, equals, value = line.partition("=")
            if equals and name.startswith('"'):
                values[name.strip('"')] = value.strip('"').replace("\\\\", "\\")
        return values


class InstalledProgram(unittest.TestCase):
    def setUp(self):
        self.desktop = WineDesktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def tool(self, *args, password):
        return self.desktop.wine(FOLDER + "\\chengling-settings.exe", *args,
                                 input=(password + "\n").encode(CODE_PAGE))

    def start_menu(self):
        folder = self.desktop.unix_path("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs")
        return [name for _, _, names in os.walk(folder) for name in names]

    def start_program(self):
        program = self.desktop.start()
        window = wait_for(lambda: self.desktop.clients_named(TITLE), timeout=60,
                          what="the main window")[0][0]
        time.sleep(0.5)
        return program, window

    def open_login(self, main):
        x, y, _, _ = self.desktop.geometry(main)
        self.desktop.click(x + 457, y + 343)
        wait_for(lambda: self.desktop.iconic(main), timeout=5, what="the main window iconic")
        return wait_for(lambda: self.desktop.clients_named(LOGIN), timeout=10,
                        what="the login window")[0][0]

    def enter_password(self, password):
        """Types into whatever window Windows gave the keyboard, with no click first: the login
        must have been activated as it showed. (Wine 8 leaves the X input focus to the window
        manager, which moves it only on a click, so keys typed through the X server are no
        proof.)"""
        self.desktop.type_unicode(password + "\n")

    def boxes_named(self, title):
        """Message boxes only: the hardware settings window (312 wide) shares their title."""
        return [c[0] for c in self.desktop.clients_named(title) if c[3] != 312]

    def settings_windows(self):
        """The hardware settings window, not the boxes that share its title."""
        return [c[0] for c in self.desktop.clients_named(SETTINGS) if c[3] == 312]

    def answer_box(self, title):
        box = wait_for(lambda: self.boxes_named(title), timeout=10, what=f"the {title} box")[0]
        # Wine can give the box the keyboard later than the window manager's activation returns
        # (seen once, in the first prefix on a freshly set-up machine): the key is lost and the
        # box stays open, so it is activated and answered again.
        for attempt in range(3):
            self.desktop.xdotool("windowactivate", "--sync", box)
            self.desktop.key("Return")
            try:
                wait_for(lambda: box not in self.boxes_named(title), timeout=5,
                         what=f"the {title} box to close")
                return
            except AssertionError:
                if attempt == 2:
                    raise
                print(f"the {title} box missed its key; answering it again", file=sys.stderr)

    def test_installer_lays_out_the_folder_and_registers_the_uninstaller(self):
        for name in ("chengling.exe", "chengling-settings.exe", "Qt6Core.dll", "Qt6Gui.dll",
                     "Qt6Widgets.dll", "libstdc++-6.dll", "platforms\\qwindows.dll",
                     "Uninstall.exe"):
            with self.subTest(name=name):
                self.assertTrue(os.path.isfile(self.desktop.unix_path(FOLDER + "\\" + name)))
        self.assertEqual(os.listdir(self.desktop.unix_path(FOLDER + "\\sys")), [])
        self.assertIn(TITLE + ".lnk", self.start_menu())
        values = reg_export(self.desktop, UNINSTALL_KEY)
        self.assertEqual(values["DisplayName"], TITLE)
        self.assertEqual(values["DisplayVersion"], "5.01")
        self.assertEqual(values["Publisher"], "Chengling")
        self.assertEqual(values["DisplayIcon"], FOLDER + "\\chengling.exe")

    def test_uninstaller_keeps_the_settings_file_of_the_teacher(self):
        self.tool("create", FOLDER + "\\sys\\vorn09", password="123456")
        with open(self.desktop.settings_file(), "rb") as file:
            settings = file.read()
        # The uninstaller runs a copy of itself from the temporary folder and returns at once.
        self.desktop.wine(FOLDER + "\\Uninstall.exe", "/S")
        wait_for(lambda: TITLE + ".lnk" not in self.start_menu(), timeout=60,
                 what="the uninstaller to finish (its last step is the Start menu)")
        self.assertFalse(os.path.exists(self.desktop.unix_path(FOLDER + "\\chengling.exe")))
        self.assertFalse(os.path.exists(self.desktop.unix_path(FOLDER + "\\Qt6Core.dll")))
        with open(self.desktop.settings_file(), "rb") as file:
            self.assertEqual(file.read(), settings)
        self.assertIsNone(reg_export(self.desktop, UNINSTALL_KEY))

    def test_main_window_second_copy_and_a_killed_copy(self):
        program, window = self.start_program()
        x, y, width, height = self.desktop.geometry(window)
        self.assertEqual((width, height), (510, 367))
        self.assertEqual((x, y), ((1024 - 510) // 2, (768 - 367) // 2))
        self.assertIn("0, 0, 0, 0", self.desktop.prop(window, "_NET_FRAME_EXTENTS"))
        self.assertNotIn("SKIP_TASKBAR", self.desktop.prop(window, "_NET_WM_STATE"))

        second = self.desktop.start()
        box = wait_for(lambda: [c for c in self.desktop.clients_named(TITLE) if c[0] != window],
                       timeout=60, what="the second copy's message")[0]
        self.assertLess((box[3], box[4]), (510, 367), "the second copy showed a main window")
        self.desktop.xdotool("windowactivate", "--sync", box[0])
        self.desktop.key("Return")
        self.assertEqual(second.wait(30), 0)
        self.assertEqual(self.desktop.geometry(window), (x, y, width, height))
        self.assertIsNone(program.poll())

        self.kill(program)
        again, window = self.start_program()
        self.assertEqual(self.desktop.geometry(window)[2:], (510, 367))
        self.assertIsNone(again.poll())

    def test_logo_starts_the_browser_command_line_and_the_notice_stays_off_the_taskbar(self):
        _, window = self.start_program()
        x, y, _, _ = self.desktop.geometry(window)
        self.desktop.click(x + 60, y + 130)
        lines = wait_for(self.desktop.browser_lines, timeout=20, what="the browser to start")
        # The program hands CreateProcess the line as written (tests/gui checks it); Wine hands
        # the started program its path quoted once it has searched for it.
        self.assertEqual(lines, [f'"{BROWSER}" {PRODUCT_PAGE}'])

        self.desktop.click(x + 407 + 44, y + 213 + 45)  # 设置查询 shows the notice at once
        notice = wait_for(lambda: self.desktop.clients_named(NOTICE), timeout=10,
                          what="the notice")[0]
        self.assertEqual((notice[3], notice[4]), (312, 191))
        self.assertIn("SKIP_TASKBAR", self.desktop.prop(notice[0], "_NET_WM_STATE"))

    def test_settings_road_with_the_stored_and_the_master_passwords(self):
        self.tool("create", FOLDER + "\\sys\\vorn09", password=CHINESE_PASSWORD)
        check = self.tool("check", FOLDER + "\\sys\\vorn09", password="")
        self.assertIn(f"长度为 {len(CHINESE_PASSWORD)} 个字符", check.stdout.decode(CODE_PAGE))
        digest = self.tool("master-digest", password="teacher").stdout.decode(CODE_PAGE).strip()

        cases = [("the default master password", None, "qalmveru"),
                 ("the stored password", None, CHINESE_PASSWORD),
                 ("a master password in the registry", digest, "teacher")]
        for what, setting, password in cases:
            with self.subTest(what):
                if setting is not None:
                    self.desktop.wine("reg", "add", SETTINGS_KEY, "/v", "MasterPassword",
                                      "/d", setting, "/f")
                program, main = self.start_program()
                try:
                    self.open_login(main)
                    self.enter_password(password)
                    settings = wait_for(self.settings_windows, timeout=20,
                                        what="the hardware settings")[0]
                    wait_for(lambda: not self.desktop.clients_named(LOGIN), timeout=5,
                             what="the login to close")
                    sx, sy, _, _ = self.desktop.geometry(settings)
                    self.desktop.click(sx + 174, sy + 170)  # 确定
                    self.answer_box("硬件设置")
                    wait_for(lambda: not self.desktop.iconic(main), timeout=5,
                             what="the main window restored")
                finally:
                    self.kill(program)

    def kill(self, program):
        program.send_signal(signal.SIGKILL)
        program.wait(10)
        wait_for(lambda: not self.desktop.clients_named(TITLE), timeout=10,
                 what="the program to go")

    def test_default_master_password_is_refused_once_the_registry_sets_another(self):
        self.tool("create", FOLDER + "\\sys\\vorn09", password="123456")
        digest = self.tool("master-digest", password="teacher").stdout.decode(CODE_PAGE).strip()
        self.desktop.wine("reg", "add", SETTINGS_KEY, "/v", "MasterPassword", "/d", digest, "/f")
        _, main = self.start_program()
        self.open_login(main)
        self.enter_password("qalmveru")
        self.answer_box("登录")
        self.assertFalse(self.settings_windows())


    def test_main_window_matches_the_linux_one_at_100_and_200_percent(self):
        for percent in (100, 200):
            with self.subTest(percent=percent):
                # What the display settings' scale sets: the dots per inch Windows reports.
                for key in ("HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"):
                    self.desktop.wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                                      "/d", str(96 * percent // 100), "/f")
                program, window = self.start_program()
                x, y, width, height = self.desktop.geometry(window)
                scale = percent // 100
                self.assertEqual((width, height), (510 * scale, 367 * scale))
                # Centred in device-independent pixels.
                self.assertEqual((x, y), ((1024 // scale - 510) // 2 * scale,
                                          (768 // scale - 367) // 2 * scale))
                shot = os.path.join(SCREENSHOTS or self.desktop.folder,
                                    f"windows-{percent}.png")
                self.desktop.run(["import", "-window", str(window), shot])
                # Text drawn by another font engine differs a little; anything blurred, blank
                # or misplaced differs a lot.
                reference = os.path.join(self.desktop.folder, f"reference-{percent}.png")
                self.desktop.run(["convert", REFERENCE, "-filter", "Point", "-resize",
                                  f"{percent}%", reference])
                compared = subprocess.run(["compare", "-metric", "RMSE", shot, reference, "null:"],
                                          capture_output=True, text=True, check=False)
                difference = float(re.search(r"\(([0-9.e-]+)\)", compared.stderr).group(1))
                self.assertLess(difference, 0.1, f"{shot} is not the main window")
                self.kill(program)


if __name__ == "__main__":
    unittest.main()
