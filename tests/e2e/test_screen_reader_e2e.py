"""What a blind teacher hears: Orca itself listens while every window is walked by keyboard.

Each step waits for the focus to arrive (read from the accessibility bus) and for Orca to say
it, with deadlines; at the end everything Orca said is checked: each window by its name, each
button as the focus reached it, the notice's message once, every message box's text, and not
one character of a password typed.
"""

import unittest

from accessibility import ReaderDesktop
from harness import STORED, TITLE, answer_box, stop, wait_for
from screen_reader import ScreenReader

NOTICE = "软件提示"
LOGIN = "查询设置登录"
SETTINGS = "硬件设置"
MESSAGE = ("无法获得硬件信息，请检查主机连线是否连接。如有问题请登陆澄翎官方网站："
           "WWW.CHENGLING.COM.CN")
REFUSED = "无效的密码，请重试!"
MODEL_SET = "型号设置成功"
WRONG = "97531"
RIGHT = STORED


class ScreenReaderWalk(ReaderDesktop, unittest.TestCase):
    def focus_is(self, window, role, name):
        self.reader.wait_focused(self.app, window, role, name, timeout=20)

    def heard(self, *texts):
        """Waits for Orca to say each text, in this order, after what it said before."""
        for text in texts:
            self.position = self.orca.wait_said(text, after=self.position)

    def step(self, key, window, role, name, *texts):
        """Presses a key; the focus goes to the control named, and Orca says the texts."""
        self.desktop.key(key)
        self.focus_is(window, role, name)
        self.heard(*texts)

    def type_password(self, text):
        for typed, character in enumerate(text, start=1):
            self.desktop.key(character)
            wait_for(lambda: self.reader.text_length(self.app, "密码") >= typed, timeout=10,
                     what=f"{typed} characters in the box")

    def answer_box(self, title, text):
        """The box takes the keyboard by itself and is read out with its text, then answered."""
        def read_out(box):
            self.focus_is(title, "push button", "确定")
            self.heard(title, text, "确定")

        answer_box(self.desktop,
                   lambda: self.desktop.windows(pid=self.program.pid, name=f"^{title}$", box=True),
                   title, activate=False, before=read_out, timeout=20)

    def test_orca_reads_every_window_and_no_password(self):
        with ScreenReader(self.desktop, self.bus, self.reader) as self.orca:
            self.position = (len(self.orca.said()), 0)
            self.program = self.desktop.start()
            self.addCleanup(stop, self.program)
            self.desktop.wait_window(pid=self.program.pid, name=TITLE, timeout=20)
            self.app = self.reader.application(self.program.pid)
            self.focus_is(TITLE, "push button", "互动课堂")
            self.heard(TITLE, "互动课堂")

            for name in ("自由问答", "标准考试", "考试编辑", "设置查询"):
                self.step("Tab", TITLE, "push button", name, name)
            self.step("Return", NOTICE, "push button", "确定", NOTICE, MESSAGE, "确定")
            self.step("Tab", NOTICE, "push button", "取消", "取消")
            self.step("Escape", TITLE, "push button", "设置查询", "设置查询")

            for name in ("最小化", "关闭", SETTINGS):
                self.step("Tab", TITLE, "push button", name, name)
            self.step("Return", LOGIN, "password text", "密码", LOGIN, "密码")
            self.type_password(WRONG)
            self.desktop.key("Return")
            self.answer_box("登录", REFUSED)
            self.focus_is(LOGIN, "password text", "密码")
            self.heard("密码")
            # The refused entry is selected: what is typed now replaces it.
            self.type_password(RIGHT)
            self.step("Return", SETTINGS, "radio button", "ROV-K80", SETTINGS, "ROV-K80")
            self.step("Tab", SETTINGS, "push button", "确定", "确定")
            self.desktop.key("Return")
            self.answer_box(SETTINGS, MODEL_SET)
            self.focus_is(TITLE, "push button", SETTINGS)
            self.heard(SETTINGS)
            self.step("Tab", TITLE, "push button", "产品主页", "产品主页")
            said = self.orca.said()

        heard = "\n".join(said)
        # Said once each: the notice's message, the texts of the two boxes, and the buttons
        # that the focus reached once.
        for once in (MESSAGE, REFUSED, MODEL_SET, "互动课堂", "自由问答", "标准考试",
                     "考试编辑", "最小化", "关闭", "产品主页"):
            self.assertEqual(sum(utterance.count(once) for utterance in said), 1,
                             f"{once!r} heard other than once:\n{heard}")
        # Nothing typed into the password box is ever said, character by character or whole.
        for utterance in said:
            self.assertNotIn(WRONG, utterance)
            self.assertNotIn(RIGHT, utterance)
            self.assertNotIn(utterance.strip(" ."), set(WRONG + RIGHT),
                             f"a typed character:\n{heard}")


if __name__ == "__main__":
    unittest.main()
