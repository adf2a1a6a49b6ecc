"""A finger on a real touch panel, with a window manager: the title strip's drag and the taps made
while a function waits."""

import time
import unittest

from harness import TITLE, stop, wait_for
from touch_screen import TouchDesktop

NOTICE = "软件提示"
STRIP = (200, 15)  # a point of the title strip, in the main window's pixels
IRS = (14 + 44, 258)
FREE = (112 + 44, 258)
CLOSE = (486 + 10, 3 + 10)


class TouchScreen(unittest.TestCase):
    def setUp(self):
        self.desktop = TouchDesktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.program = None

    def start(self):
        """A fresh program, the one before ended first."""
        if self.program:
            stop(self.program)
        self.program = self.desktop.start()
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        # openbox places the window a moment after it maps: wait until it stands still.
        self.origin = self.settled(self.main)

    def settled(self, window):
        """Where the window stands once it stands still."""
        def still():
            before = self.desktop.geometry(window)[:2]
            time.sleep(0.2)
            return before == self.desktop.geometry(window)[:2] and before

        return wait_for(still, timeout=5, what="the window at rest")

    def at(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def test_drag_of_the_title_strip_moves_the_window_the_whole_way(self):
        # The window follows the finger from where it touched, as it follows the mouse: a finger
        # that touched and moved before the window manager took the move lost its first step.
        rows = [
            ("finger, a flick", "finger", (300, 150), 3),
            ("finger, slowly", "finger", (-180, 90), 12),
            ("finger, one step", "finger", (120, -60), 1),
            ("mouse", "mouse", (300, 150), 3),
        ]
        for name, device, distance, steps in rows:
            with self.subTest(name):
                self.start()
                start = self.at(*STRIP)
                if device == "finger":
                    self.desktop.drag_touch(start, distance, steps)
                else:
                    self.desktop.drag(start, (start[0] + distance[0], start[1] + distance[1]),
                                      steps=steps)
                expected = (self.origin[0] + distance[0], self.origin[1] + distance[1])
                try:
                    wait_for(lambda: self.desktop.geometry(self.main)[:2] == expected, timeout=3,
                             what="the window moved")
                except AssertionError:
                    self.fail(f"moved by {self.moved()} where the {device} moved {distance}")

    def moved(self):
        x, y = self.desktop.geometry(self.main)[:2]
        return x - self.origin[0], y - self.origin[1]

    def test_taps_during_the_wait_act_after_it(self):
        # 互动课堂 tapped; while it waits the finger taps again, soon after. Each row: where, how
        # long after, how many waits then run one after the other, and whether the main window
        # stays. The second tap of a double-tap is no tap.
        rows = [
            ("关闭", CLOSE, 0.2, 1, False),
            ("自由问答: its own wait follows", FREE, 0.2, 2, True),
            ("a double-tap", IRS, 0.08, 1, True),
        ]
        for name, place, after, waits, main_stays in rows:
            with self.subTest(name):
                self.start()
                self.desktop.xdotool("mousemove", "--sync", *self.at(*IRS))
                resting = self.desktop.cursor_image()
                started = time.monotonic()
                self.desktop.tap(*self.at(*IRS))
                time.sleep(after)
                self.desktop.tap(*self.at(*place))
                self.desktop.wait_window(pid=self.program.pid, name=NOTICE, timeout=5)
                if main_stays:
                    # The pointer, over the main window, comes back when the last wait ends.
                    self.desktop.xdotool("mousemove", *self.at(*IRS))
                    wait_for(lambda: self.desktop.cursor_image() == resting, timeout=5,
                             what="the pointer back")
                else:
                    wait_for(lambda: not self.desktop.windows(pid=self.program.pid, name=TITLE),
                             timeout=5, what="the main window gone")
                done = time.monotonic() - started
                self.assertGreaterEqual(done, 2.0 * waits)
                self.assertLess(done, 2.0 * waits + 1.5, "a further wait ran")
                if main_stays:
                    time.sleep(1)
                    self.assertEqual(self.desktop.cursor_image(), resting, "a further wait began")
                self.assertIsNone(self.program.poll(), "the program ended with the notice open")


if __name__ == "__main__":
    unittest.main()
