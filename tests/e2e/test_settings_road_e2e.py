"""The whole settings road on a real X server, with a settings file made by the tool."""

import os
import time
import unittest

from harness import SETTINGS_ENTRY, TITLE, Desktop, answer_box, make_file, wait_for

LOGIN = "查询设置登录"
SETTINGS = "^硬件设置$"  # the title painted on the window; its boxes bear it too


class SettingsRoadOnScreen(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        settings_file = self.desktop.settings_file()
        make_file(settings_file)
        with open(settings_file, "rb") as file:
            self.settings_bytes = file.read()
        self.settings_mtime = os.stat(settings_file).st_mtime_ns
        self.program = self.desktop.start()
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)

    def answer_box(self, title):
        answer_box(self.desktop,
                   lambda: self.desktop.windows(pid=self.program.pid, name=title, box=True), title)

    def test_wrong_then_right_password_then_a_model(self):
        x, y, _, _ = self.desktop.geometry(self.main)
        self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
        wait_for(lambda: self.desktop.iconic(self.main), timeout=3, what="the main window iconic")
        login = self.desktop.wait_window(pid=self.program.pid, name=LOGIN)
        self.desktop.xdotool("windowactivate", "--sync", login)

        self.desktop.type_text("wrong")
        self.desktop.key("Return")
        self.answer_box("^登录$")
        time.sleep(0.3)
        self.desktop.type_text("123456")  # the refused entry is selected, so this replaces it
        self.desktop.key("Return")

        settings = self.desktop.wait_window(pid=self.program.pid, name=SETTINGS, box=False)
        self.assertEqual(self.desktop.windows(pid=self.program.pid, name=LOGIN), [])
        self.assertTrue(self.desktop.iconic(self.main))
        sx, sy, width, height = self.desktop.geometry(settings)
        self.assertEqual((width, height), (312, 191))
        self.desktop.click(sx + 120, sy + 132)  # ROV-K71
        self.desktop.click(sx + 174, sy + 170)  # 确定
        self.answer_box("硬件设置")
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3,
                 what="the main window restored")
        self.assertEqual(self.desktop.windows(pid=self.program.pid, name=SETTINGS, box=False), [])

        with open(self.desktop.settings_file(), "rb") as file:
            self.assertEqual(file.read(), self.settings_bytes)
        self.assertEqual(os.stat(self.desktop.settings_file()).st_mtime_ns, self.settings_mtime)

    def test_closed_by_the_window_manager_then_the_entry_again(self):
        # Alt+F4 runs no handler of the window: the main window stays minimised (the teacher
        # brings it back from the taskbar), and the next 硬件设置 works as the first did.
        pid = self.program.pid
        for closed in (LOGIN, SETTINGS):
            with self.subTest(closed=closed):
                wait_for(lambda: not self.desktop.iconic(self.main), timeout=3,
                         what="the main window")
                x, y, _, _ = self.desktop.geometry(self.main)
                self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
                window = self.desktop.wait_window(pid=pid, name=LOGIN)
                if closed == SETTINGS:
                    self.desktop.xdotool("windowactivate", "--sync", window)
                    self.desktop.type_text("123456")
                    self.desktop.key("Return")
                    window = self.desktop.wait_window(pid=pid, name=SETTINGS, box=False)
                self.desktop.xdotool("windowactivate", "--sync", window)
                self.desktop.key("alt+F4")
                wait_for(lambda: window not in self.desktop.windows(pid=pid), timeout=5,
                         what=f"{closed} closed")
                time.sleep(0.3)
                self.assertIsNone(self.program.poll())
                self.assertTrue(self.desktop.iconic(self.main))
                self.assertEqual(self.desktop.windows(pid=pid, name=LOGIN), [])
                self.assertEqual(self.desktop.windows(pid=pid, name=SETTINGS, box=False), [])
                self.desktop.xdotool("windowactivate", "--sync", self.main)
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3, what="the main window")
        x, y, _, _ = self.desktop.geometry(self.main)
        self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
        login = self.desktop.wait_window(pid=pid, name=LOGIN)
        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.type_text("123456")
        self.desktop.key("Return")
        self.desktop.wait_window(pid=pid, name=SETTINGS, box=False)


if __name__ == "__main__":
    unittest.main()
