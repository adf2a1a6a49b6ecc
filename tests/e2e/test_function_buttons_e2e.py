"""The function buttons and the hardware notice on a real X server."""

import os
import subprocess
import time
import unittest

from harness import TITLE, Desktop, _ppm, stop, wait_for

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "art")

HOME_PAGE = "http://www.chengling.com.cn"
PRODUCT_PAGE = "http://www.chengling.com.cn/rov-k80.html"
NOTICE = "软件提示"  # the title painted on the notice
BUTTONS = {"irs": 14, "free": 112, "exam": 210, "edit": 309, "set": 407}


class FunctionButtonsOnScreen(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.program = None
        self.restart()

    def restart(self):
        """A fresh program, as a teacher starts it, the one before ended first."""
        if self.program:
            stop(self.program)
        if os.path.exists(self.desktop.opened_log):
            os.remove(self.desktop.opened_log)
        self.program = self.desktop.start()
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)
        self.origin = self.desktop.geometry(self.main)[:2]

    def at(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def press_button(self, word):
        self.desktop.click(*self.at(BUTTONS[word] + 44, 213 + 45))

    def notice(self, timeout=10):
        return self.desktop.wait_window(pid=self.program.pid, name=NOTICE, timeout=timeout)

    def test_function_button_waits_two_seconds_under_the_hourglass(self):
        self.desktop.xdotool("mousemove", "--sync", *self.at(BUTTONS["irs"] + 44, 258))
        resting = self.desktop.cursor_image()
        started = time.monotonic()
        self.desktop.xdotool("click", 1)
        time.sleep(0.5)
        self.assertNotEqual(self.desktop.cursor_image(), resting, "no hourglass during the wait")
        self.assertEqual(self.desktop.windows(pid=self.program.pid, name=NOTICE), [])
        notice = self.notice()
        self.assertGreaterEqual(time.monotonic() - started, 2.0)
        self.assertEqual(self.desktop.geometry(notice)[2:], (312, 191))
        wait_for(lambda: self.desktop.cursor_image() == resting, timeout=3, what="the pointer back")

    def shown(self, x, y, width, height):
        """What the screen shows there, as 8-bit RGB."""
        return _ppm(self.desktop.run_bytes(["import", "-window", "root", "-crop",
                                            f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8",
                                            "ppm:-"]))

    def test_button_stays_lit_through_the_wait_without_the_pointer(self):
        # Pressed with the keyboard, the pointer far away: only the button itself can show the
        # wait, and it must be on the screen while the program blocks.
        self.desktop.xdotool("mousemove", "--sync", 5, 5)
        self.desktop.xdotool("windowactivate", "--sync", self.main)
        time.sleep(0.3)
        self.desktop.key("space")
        time.sleep(0.8)
        x, y = self.at(BUTTONS["irs"], 213)
        shown = self.shown(x, y, 89, 90).rgb

        def distance(picture):
            art = _ppm(subprocess.run(["convert", os.path.join(ART, picture), "-depth", "8",
                                       "ppm:-"], capture_output=True, check=True).stdout).rgb
            return sum(abs(a - b) for a, b in zip(art, shown)) / len(shown)

        self.assertEqual(self.desktop.windows(pid=self.program.pid, name=NOTICE), [])
        # The focus cue's dotted frame lies over both.
        lit, resting = distance("command_irs_b.jpg"), distance("command_irs_a.jpg")
        self.assertLess(lit, resting / 2, f"the button is not lit ({lit:.1f}, {resting:.1f})")
        self.notice()

    def test_clicks_during_the_wait_act_after_it_in_the_order_made(self):
        # Each row: the clicks made while 互动课堂 waits, at (x, y) in the main window, then what
        # the teacher finds: how many waits ran one after the other, whether the main window is
        # still there, the addresses opened. The second click of a double-click is no click.
        irs, free = (BUTTONS["irs"] + 44, 258), (BUTTONS["free"] + 44, 258)
        close, logo = (486 + 10, 3 + 10), (250, 100)
        rows = [
            ("关闭", [close], 1, False, []),
            ("自由问答: its own wait follows", [free], 2, True, []),
            ("the product page", [logo], 1, True, [PRODUCT_PAGE]),
            ("自由问答, then 关闭", [free, close], 2, False, []),
            ("a double-click", ["double"], 1, True, []),
        ]
        for name, clicks, waits, main_stays, opened in rows:
            with self.subTest(name):
                self.restart()
                self.desktop.xdotool("mousemove", "--sync", *self.at(*irs))
                resting = self.desktop.cursor_image()
                started = time.monotonic()
                if clicks == ["double"]:
                    self.desktop.xdotool("click", "--repeat", "2", "--delay", "80", 1)
                else:
                    self.desktop.xdotool("click", 1)
                    time.sleep(0.4)
                    for place in clicks:
                        self.desktop.click(*self.at(*place))
                self.notice(timeout=5 * waits)
                if main_stays:
                    # The pointer, over the main window, comes back when the last wait ends.
                    wait_for(lambda: self.desktop.cursor_image() == resting, timeout=5, what="the pointer")
                else:
                    wait_for(lambda: not self.desktop.windows(pid=self.program.pid, name=TITLE),
                             timeout=5 * waits, what="the main window gone")
                done = time.monotonic() - started
                self.assertGreaterEqual(done, 2.0 * waits)
                self.assertLess(done, 2.0 * waits + 1.5, "a further wait ran")
                if main_stays:
                    time.sleep(1)
                    self.assertEqual(self.desktop.cursor_image(), resting, "a further wait began")
                    self.assertTrue(self.desktop.windows(pid=self.program.pid, name=TITLE))
                if opened:
                    wait_for(self.desktop.opened, timeout=5, what="the URL handler")
                self.assertEqual(self.desktop.opened(), opened)
                self.assertIsNone(self.program.poll(), "the program ended with the notice open")

    def test_set_button_shows_the_notice_at_once_and_ok_opens_the_site(self):
        started = time.monotonic()
        self.press_button("set")
        notice = self.notice(timeout=1.5)
        self.assertLess(time.monotonic() - started, 1.5)
        self.assertIn("SKIP_TASKBAR", self.desktop.prop(notice, "_NET_WM_STATE"))
        x, y, _, _ = self.desktop.geometry(notice)
        self.assertEqual((x, y), ((1024 - 312) // 2, (768 - 191) // 2))
        self.desktop.click(x + 174, y + 162)
        wait_for(self.desktop.opened, timeout=5, what="the URL handler")
        self.assertEqual(self.desktop.opened(), [HOME_PAGE])
        self.assertEqual(self.desktop.windows(pid=self.program.pid, name=NOTICE), [notice])

    def test_minimise_leaves_the_notice_and_close_ends_with_the_last_window(self):
        self.press_button("set")
        notice = self.notice()
        self.desktop.click(*self.at(463 + 10, 3 + 10))
        wait_for(lambda: self.desktop.iconic(self.main), timeout=3, what="the main window iconic")
        self.assertFalse(self.desktop.iconic(notice))

        self.desktop.xdotool("windowactivate", "--sync", self.main)
        wait_for(lambda: not self.desktop.iconic(self.main), timeout=3, what="the main window back")
        time.sleep(0.3)
        self.desktop.click(*self.at(486 + 10, 3 + 10))
        wait_for(lambda: not self.desktop.windows(pid=self.program.pid, name=TITLE), timeout=3,
                 what="the main window gone")
        time.sleep(0.5)
        self.assertIsNone(self.program.poll(), "the program ended with the notice still open")
        x, y, _, _ = self.desktop.geometry(notice)
        self.desktop.click(x + 254, y + 162)
        self.assertEqual(self.program.wait(5), 0)


if __name__ == "__main__":
    unittest.main()
