"""A projector beside the laptop: two monitors of different scales on one X screen. The main window
is dragged onto the second one; it takes that screen's size, and every window and box it opens
opens there, at that screen's size too."""

import time
import unittest

from harness import (LOGIN, REFUSAL, SETTINGS, SETTINGS_ENTRY, TITLE, TwoMonitorDesktop,
                     answer_box, make_file, wait_for)

NOTICE = "软件提示"
# Logical sizes of the windows, the same on every screen.
MAIN_SIZE = (510, 367)
NOTICE_SIZE = (312, 191)
LOGIN_SIZE = (347, 157)
SETTINGS_SIZE = (312, 191)
STRIP = (200, 10)  # on the main window's title strip
SET_BUTTON = (451, 258)  # 设置查询
MONITOR = (1280, 800)
# Mean difference per colour channel (of 255) between the main window drawn at two scales, both
# brought to its logical size: a few units for the resampling; a face cropped or padded by a
# third differs by tens.
SAME_FACE = 12


def device(size, scale):
    return tuple(value * scale for value in size)


class TwoScreensOnOneDisplay(unittest.TestCase):
    def start(self, scales):
        self.scales = scales
        width, height = MONITOR
        self.desktop = TwoMonitorDesktop([(width, height, 0, 0), (width, height, width, 0)])
        self.desktop.__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        make_file(self.desktop.settings_file())
        self.program = self.desktop.start(
            extra_env={"QT_SCREEN_SCALE_FACTORS": ";".join(map(str, scales))})
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)

    def at(self, window, point, monitor):
        x, y, _, _ = self.desktop.geometry(window)
        scale = self.scales[monitor]
        return round(x + point[0] * scale), round(y + point[1] * scale)

    def assert_on(self, window, monitor, size, centred=True):
        """The window stands on `monitor` at `size` (logical) times that monitor's scale."""
        x, y, width, height = wait_for(
            lambda: self._sized(window, monitor, size), timeout=5,
            what=f"{self.desktop.title(window)} at its size on monitor {monitor}")
        if centred:
            mx, my, mw, mh = monitor * MONITOR[0], 0, *MONITOR
            self.assertLessEqual(abs(x + width / 2 - (mx + mw / 2)), 2)
            self.assertLessEqual(abs(y + height / 2 - (my + mh / 2)), 2)

    def _sized(self, window, monitor, size):
        geometry = self.desktop.geometry(window)
        expected = device(size, self.scales[monitor])
        if (self.desktop.monitor_of(window) == monitor
                and all(abs(got - want) <= 0.5 for got, want in zip(geometry[2:], expected))):
            return geometry
        return None

    def main_face(self):
        """The main window's pixels brought to its logical size."""
        return self.desktop.window_image(self.main, MAIN_SIZE)

    def assert_same_face(self, before):
        after = self.main_face()
        difference = sum(abs(a - b) for a, b in zip(before.rgb, after.rgb)) / len(before.rgb)
        self.assertLess(difference, SAME_FACE, "the face is cropped, padded or out of scale")

    def hand(self, at):
        """The pointer's picture over `at`: its width and its hot spot."""
        from Xlib import display as xdisplay  # Debian's python3-xlib

        self.desktop.xdotool("mousemove", "--sync", *at)
        time.sleep(0.2)
        connection = xdisplay.Display(self.desktop.env["DISPLAY"])
        try:
            connection.xfixes_query_version()
            image = connection.xfixes_get_cursor_image(connection.screen().root)
            return image.width, image.xhot, image.yhot
        finally:
            connection.close()

    def drag_main_to(self, monitor):
        """Drags the main window by its strip until it stands in the middle of `monitor`."""
        x, y, _, _ = self.desktop.geometry(self.main)
        start = self.at(self.main, STRIP, self.desktop.monitor_of(self.main))
        width, height = device(MAIN_SIZE, self.scales[monitor])
        target = (monitor * MONITOR[0] + (MONITOR[0] - width) / 2, (MONITOR[1] - height) / 2)
        end = (round(start[0] + target[0] - x), round(start[1] + target[1] - y))
        self.desktop.drag(start, end, steps=12)
        self.assert_on(self.main, monitor, MAIN_SIZE, centred=False)

    def test_the_settings_road_opens_on_the_projector_at_its_scale(self):
        self.start((1, 1.5))
        self.assert_on(self.main, 0, MAIN_SIZE)
        before = self.main_face()
        small_hand = self.hand(self.at(self.main, SETTINGS_ENTRY, 0))

        self.drag_main_to(1)
        time.sleep(0.3)
        self.assert_same_face(before)
        # The hand at 1.5 times the size, its finger tip where the single one has it.
        self.assertEqual(small_hand, (32, 10, 1))
        self.assertEqual(self.hand(self.at(self.main, SETTINGS_ENTRY, 1)), (48, 15, 2))

        # The pointer stays on the laptop's screen: no window follows it there.
        self.desktop.click(*self.at(self.main, SET_BUTTON, 1))
        self.desktop.xdotool("mousemove", "--sync", 100, 100)
        notice = self.desktop.wait_window(pid=self.program.pid, name=NOTICE, timeout=3)
        self.assert_on(notice, 1, NOTICE_SIZE)
        self.desktop.xdotool("windowactivate", "--sync", notice)
        self.desktop.key("Escape")
        wait_for(lambda: not self.desktop.windows(pid=self.program.pid, name=NOTICE), timeout=3,
                 what="the notice closed")

        self.desktop.click(*self.at(self.main, SETTINGS_ENTRY, 1))
        self.desktop.xdotool("mousemove", "--sync", 100, 100)
        login = self.desktop.wait_window(pid=self.program.pid, name=LOGIN)
        self.assert_on(login, 1, LOGIN_SIZE)

        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.type_text("wrong")
        self.desktop.key("Return")
        boxes = lambda: self.desktop.windows(pid=self.program.pid, name=REFUSAL, box=True)
        box = wait_for(boxes, timeout=10, what="the refusal box")[0]
        self.assertEqual(self.desktop.monitor_of(box), 1, "the box is not on its login's screen")
        lx, ly, lw, lh = self.desktop.geometry(login)
        bx, by, bw, bh = self.desktop.geometry(box)
        self.assertTrue(lx <= bx + bw / 2 <= lx + lw and ly <= by + bh / 2 <= ly + lh,
                        "the box does not stand over its login")
        answer_box(self.desktop, boxes, "refusal")

        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.key("ctrl+a", "BackSpace")
        self.desktop.type_text("123456")
        self.desktop.key("Return")
        settings = self.desktop.wait_window(pid=self.program.pid, name=SETTINGS, box=False)
        self.assert_on(settings, 1, SETTINGS_SIZE)

    def test_back_from_a_scaled_laptop_screen(self):
        self.start((1.5, 1))
        self.assert_on(self.main, 0, MAIN_SIZE)
        before = self.main_face()
        self.drag_main_to(1)
        time.sleep(0.3)
        self.assert_same_face(before)
        self.desktop.click(*self.at(self.main, SET_BUTTON, 1))
        self.desktop.xdotool("mousemove", "--sync", 100, 100)
        notice = self.desktop.wait_window(pid=self.program.pid, name=NOTICE, timeout=3)
        self.assert_on(notice, 1, NOTICE_SIZE)

        self.desktop.xdotool("windowactivate", "--sync", self.main)
        self.drag_main_to(0)


if __name__ == "__main__":
    unittest.main()
