"""The program worked with the keyboard alone, checked the way a screen reader meets it: the focus
and the window names are read from the accessibility bus."""

import os
import shutil
import struct
import time
import unittest

from accessibility import ReaderDesktop
from harness import TITLE, answer_box, stop, wait_for

NOTICE = "软件提示"
LOGIN = "查询设置登录"
SETTINGS = "硬件设置"
CODES0 = 1035  # the first stored password: 32 little-endian int16
MESSAGE = ("无法获得硬件信息，请检查主机连线是否连接。如有问题请登陆澄翎官方网站："
           "WWW.CHENGLING.COM.CN")


class KeyboardOnScreen(ReaderDesktop, unittest.TestCase):
    def start(self):
        self.program = self.desktop.start()
        self.addCleanup(stop, self.program)
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        self.app = self.reader.application(self.program.pid)

    def focus_is(self, window, role, name):
        self.reader.wait_focused(self.app, window, role, name, timeout=10)

    def key(self, *keys):
        for key in keys:
            self.desktop.key(key)
            time.sleep(0.15)

    def answer_box(self, title):
        """Enter answers the box, which took the keyboard by itself."""
        answer_box(self.desktop,
                   lambda: self.desktop.windows(pid=self.program.pid, name=title, box=True), title,
                   activate=False)

    def window_list(self):
        """Titles of the program's windows as window lists show them."""
        return sorted(self.desktop.title(w) for w in self.desktop.windows(pid=self.program.pid))

    def test_every_function_by_keyboard(self):
        self.start()
        # The focus starts where the tab order does, never on 关闭.
        self.focus_is(TITLE, "push button", "互动课堂")
        self.assertEqual(self.reader.windows(self.app), [("frame", TITLE, "", True)])

        # 设置查询 and the notice, which takes the focus and is read out by its message.
        self.key("Tab", "Tab", "Tab", "Tab")
        self.focus_is(TITLE, "push button", "设置查询")
        self.key("Return")
        self.focus_is(NOTICE, "push button", "确定")
        self.assertIn(("alert", NOTICE, "", True), self.reader.windows(self.app))
        self.assertIn(("label", MESSAGE, NOTICE), self.reader.tree(NOTICE, self.app))
        self.assertEqual(self.window_list(), sorted([NOTICE, TITLE]))
        self.key("Tab")
        self.focus_is(NOTICE, "push button", "取消")
        self.key("Escape")
        self.focus_is(TITLE, "push button", "设置查询")
        self.assertEqual(self.window_list(), [TITLE])

        # 硬件设置 and the login, left with Escape: the main window is back, focus and all.
        self.key("Tab", "Tab", "Tab")
        self.focus_is(TITLE, "push button", SETTINGS)
        self.key("Return")
        self.focus_is(LOGIN, "password text", "密码")
        wait_for(lambda: self.desktop.iconic(self.main), timeout=3, what="the main window iconic")
        # Minimised, the main window keeps its name for screen readers.
        self.assertIn(("frame", TITLE, "", False), self.reader.windows(self.app))
        self.key("Tab")
        self.focus_is(LOGIN, "push button", "确定")
        self.key("Tab")
        self.focus_is(LOGIN, "push button", "取消")
        self.key("Escape")
        self.focus_is(TITLE, "push button", SETTINGS)
        self.assertFalse(self.desktop.iconic(self.main))

        # Again, with the password: Enter in the box confirms.
        self.key("space")
        self.focus_is(LOGIN, "password text", "密码")
        self.desktop.type_text("123456")
        self.key("Return")
        self.focus_is(SETTINGS, "radio button", "ROV-K80")
        self.assertIn(("dialog", SETTINGS, "", True), self.reader.windows(self.app))
        tree = self.reader.tree(SETTINGS, self.app)
        for model in ("ROV-K80", "ROV-K81", "ROV-K70", "ROV-K71"):
            self.assertIn(("radio button", model, "硬件型号"), tree)
        self.assertEqual([name for _, name, _ in tree].count("确定"), 1)

        # ROV-K71 with the arrows, Tab to 确定, Enter; Enter on the message.
        self.key("Down", "Down", "Down")
        self.focus_is(SETTINGS, "radio button", "ROV-K71")
        self.assertTrue(self.reader.checked(self.app, "ROV-K71"))
        self.key("Tab")
        self.focus_is(SETTINGS, "push button", "确定")
        self.key("Return")
        self.answer_box("^硬件设置$")

        # Back at the main window, at the control that had the focus.
        self.focus_is(TITLE, "push button", SETTINGS)
        self.assertFalse(self.desktop.iconic(self.main))
        self.assertEqual(self.window_list(), [TITLE])
        self.assertIsNone(self.program.poll())

    def test_focus_back_in_the_login_after_the_message(self):
        # A stored password that cannot be decoded is told while the login is already shown.
        settings_file = self.desktop.settings_file()
        shutil.copy2(settings_file, settings_file + ".good")
        self.addCleanup(os.replace, settings_file + ".good", settings_file)
        with open(settings_file, "r+b") as file:
            file.seek(CODES0)
            file.write(struct.pack("<h", 32767))
        self.start()
        self.focus_is(TITLE, "push button", "互动课堂")
        self.key("shift+Tab", "shift+Tab", "Return")
        self.answer_box("^硬件设置$")
        # What the teacher types goes to the password box, without a click.
        self.focus_is(LOGIN, "password text", "密码")
        self.desktop.type_text("qalmveru")
        self.key("Return")
        self.focus_is(SETTINGS, "radio button", "ROV-K80")
        self.key("Escape")
        self.focus_is(TITLE, "push button", SETTINGS)

    def test_no_stray_key_right_after_start_ends_the_program(self):
        for key in ("Return", "space", "KP_Enter"):
            with self.subTest(key=key):
                self.start()
                self.focus_is(TITLE, "push button", "互动课堂")
                self.key(key)
                # 互动课堂 waits two seconds, then shows the notice; the program goes on.
                self.desktop.wait_window(pid=self.program.pid, name=NOTICE, timeout=10)
                self.assertIsNone(self.program.poll())
                stop(self.program)


if __name__ == "__main__":
    unittest.main()
