"""A projector beside the laptop: two monitors of different scales on one X screen. The main window
is dragged onto the second one; it takes that screen's size, and every window and box it opens
opens there, at that screen's size too."""

import time
import unittest

from harness import (LOGIN, REFUSAL, SETTINGS, SETTINGS_ENTRY, STORED, TITLE,
                     TwoMonitorDesktop, answer_box, make_file, wait_for)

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


LAPTOP = (1920, 1080, 0, 0)
PROJECTOR = (1280, 800, 1920, 0)
UNPLUGGED = (LAPTOP, None)
LID_CLOSED = (None, (1280, 800, 0, 0))  # the projector alone, at the origin
REARRANGED = (LAPTOP, (1280, 800, 1920, 280))  # the projector lowered to the laptop's bottom
IRS_BUTTON = (58, 258)  # 互动课堂: a wait, then the notice
NOTICE_CANCEL = (254, 162)
MINIMISE = (474, 13)  # 最小化


class ScreensThatComeAndGo(unittest.TestCase):
    """The projector unplugged at the bell, the lid closed to teach from the projector alone, and
    the main window moving between the screens while a notice is open or a wait runs. The laptop
    is at 100 %, the projector at 150 %."""

    SCALES = {0: 1, 1: 1.5}

    # name, what is open on the projector, what happens, the screen left with the windows
    CASES = [
        ("unplugged with the login open", "login", UNPLUGGED, 0),
        ("unplugged with the hardware settings open", "settings", UNPLUGGED, 0),
        ("unplugged with the notice open", "notice", UNPLUGGED, 0),
        ("unplugged with the main window minimised by its own button", "minimised", UNPLUGGED, 0),
        ("lid closed with the notice open", "notice", LID_CLOSED, 1),
        ("the projector moved in the arrangement with the notice open", "notice", REARRANGED, 1),
        ("the main window taken to the other screen while the notice is open", "moved", None, 1),
        ("the main window moved by the window manager during the wait", "wait", None, 1),
    ]

    def test_windows_stay_on_the_screens(self):
        for name, opened, change, left in self.CASES:
            with self.subTest(name):
                self.run_case(opened, change, left)

    def run_case(self, opened, change, left):
        with TwoMonitorDesktop([LAPTOP, PROJECTOR]) as self.desktop:
            make_file(self.desktop.settings_file())
            program = self.desktop.start(
                extra_env={"QT_SCREEN_SCALE_FACTORS": "MONITOR-1=1;MONITOR-2=1.5"})
            self.pid = program.pid
            self.main = self.desktop.wait_window(pid=self.pid, name=TITLE)
            time.sleep(0.3)
            if opened in ("moved", "wait"):
                self.main_moves_during(opened)
                return
            self.drag_main_onto(1)
            window = self.open_on_projector(opened)
            self.desktop.set_monitors(change)
            if window:
                self.wait_whole_and_centred(window, left)
            minimised = opened != "notice"
            if minimised:
                # The screens have settled: the main window was not restored meanwhile.
                time.sleep(1)
                self.assertTrue(self.desktop.iconic(self.main), "the main window came back")
            else:
                wait_for(lambda: self.desktop.wholly_on(self.main, left), timeout=5,
                         what="the main window wholly on the screen left")
            self.then_it_is_used(opened, window, left)

    def then_it_is_used(self, opened, window, left):
        if opened == "login":
            # The keyboard stays with the login: typed without activating it first.
            self.desktop.type_text(STORED)
            self.desktop.key("Return")
            settings = self.desktop.wait_window(pid=self.pid, name=SETTINGS, box=False)
            self.wait_whole_and_centred(settings, left)
            self.assertTrue(self.desktop.iconic(self.main), "the main window came back")
        elif opened == "settings":
            self.desktop.key("Escape")
            wait_for(lambda: not self.desktop.iconic(self.main), timeout=5,
                     what="the main window restored")
            wait_for(lambda: self.desktop.wholly_on(self.main, left), timeout=5,
                     what="the restored main window on the screen left")
        elif opened == "minimised":
            self.desktop.xdotool("windowactivate", "--sync", self.main)
            wait_for(lambda: self.desktop.wholly_on(self.main, left), timeout=5,
                     what="the restored main window on the screen left")
        else:
            # Its buttons are within reach; a notice opened afterwards opens on the screen left.
            self.desktop.click(*self.at(window, NOTICE_CANCEL, left))
            wait_for(lambda: not self.notices(), timeout=5, what="the notice closed")
            self.desktop.click(*self.at(self.main, SET_BUTTON, left))
            self.wait_whole_and_centred(self.wait_notice(), left)

    def main_moves_during(self, how):
        if how == "wait":
            self.move_main_during_the_wait()
            self.wait_whole_and_centred(self.wait_notice(), 1)
            return
        self.desktop.click(*self.at(self.main, SET_BUTTON, 0))
        notice = self.wait_notice()
        self.wait_whole_and_centred(notice, 0)
        self.drag_main_onto(1)
        self.desktop.click(*self.at(self.main, SET_BUTTON, 1))
        self.wait_whole_and_centred(notice, 1)
        self.assertEqual(self.notices(), [notice], "a second notice opened")

    def move_main_during_the_wait(self):
        """A function pressed on the laptop, then openbox's Alt+drag onto the projector while the
        program waits and cannot see it. Under load openbox may finish the move only after the
        wait, when the notice is out already: then it is tried again."""
        for _ in range(3):
            start, end = self.drag_onto(1)
            self.desktop.click(*self.at(self.main, IRS_BUTTON, 0))
            self.desktop.xdotool("keydown", "alt")
            self.desktop.drag(start, end, steps=4)
            self.desktop.xdotool("keyup", "alt")

            def moved():
                if self.desktop.monitor_of(self.main) == 1:
                    return "within the wait" if not self.notices() else "after it"
                return "after it" if self.notices() else None

            if wait_for(moved, timeout=10, what="the window manager's move") == "within the wait":
                return
            notice = self.wait_notice()
            self.desktop.click(*self.at(notice, NOTICE_CANCEL, self.desktop.monitor_of(notice)))
            wait_for(lambda: not self.notices(), timeout=5, what="the notice closed")
            self.drag_main_onto(0)
        self.fail("the window manager never moved the window within the wait")

    def open_on_projector(self, what):
        if what == "minimised":
            self.desktop.click(*self.at(self.main, MINIMISE, 1))
            wait_for(lambda: self.desktop.iconic(self.main), timeout=5, what="minimised")
            return None
        if what == "notice":
            self.desktop.click(*self.at(self.main, SET_BUTTON, 1))
            notice = self.wait_notice()
            self.wait_whole_and_centred(notice, 1)
            return notice
        self.desktop.click(*self.at(self.main, SETTINGS_ENTRY, 1))
        login = self.desktop.wait_window(pid=self.pid, name=LOGIN)
        self.wait_whole_and_centred(login, 1)
        wait_for(lambda: self.desktop.iconic(self.main), timeout=5, what="the main minimised")
        if what == "login":
            return login
        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.type_text(STORED)
        self.desktop.key("Return")
        settings = self.desktop.wait_window(pid=self.pid, name=SETTINGS, box=False)
        self.wait_whole_and_centred(settings, 1)
        return settings

    def notices(self):
        return self.desktop.windows(pid=self.pid, name=NOTICE)

    def wait_notice(self):
        return self.desktop.wait_window(pid=self.pid, name=NOTICE, timeout=5)

    def at(self, window, point, monitor):
        x, y, _, _ = self.desktop.geometry(window)
        scale = self.SCALES[monitor]
        return round(x + point[0] * scale), round(y + point[1] * scale)

    def drag_onto(self, monitor):
        """Where a drag by the strip starts and ends that takes the main window to the middle of
        `monitor`."""
        x, y, _, _ = self.desktop.geometry(self.main)
        start = self.at(self.main, STRIP, self.desktop.monitor_of(self.main))
        w, h, mx, my = self.desktop.monitors[monitor]
        width, height = device(MAIN_SIZE, self.SCALES[monitor])
        return start, (round(start[0] + mx + (w - width) / 2 - x),
                       round(start[1] + my + (h - height) / 2 - y))

    def drag_main_onto(self, monitor):
        self.desktop.drag(*self.drag_onto(monitor), steps=12)
        size = device(MAIN_SIZE, self.SCALES[monitor])

        def there():
            _, _, width, height = self.desktop.geometry(self.main)
            return (self.desktop.wholly_on(self.main, monitor)
                    and abs(width - size[0]) <= 0.5 and abs(height - size[1]) <= 0.5)

        # Clicks aimed at the window at that screen's scale hit only once it has taken it.
        wait_for(there, timeout=5, what=f"the main window on monitor {monitor} at its scale")

    def wait_whole_and_centred(self, window, monitor):
        """The window stands wholly on `monitor`, centred, at that monitor's scale."""
        w, h, mx, my = self.desktop.monitors[monitor]

        def placed():
            x, y, width, height = self.desktop.geometry(window)
            size = device(self.size_of(window), self.SCALES[monitor])
            return (self.desktop.wholly_on(window, monitor)
                    and abs(width - size[0]) <= 0.5 and abs(height - size[1]) <= 0.5
                    and abs(x + width / 2 - (mx + w / 2)) <= 2
                    and abs(y + height / 2 - (my + h / 2)) <= 2)

        wait_for(placed, timeout=5, what=f"{self.desktop.title(window)} centred on "
                 f"monitor {monitor} at its scale")

    def size_of(self, window):
        title = self.desktop.title(window)
        return {NOTICE: NOTICE_SIZE, LOGIN: LOGIN_SIZE}.get(title, SETTINGS_SIZE)


if __name__ == "__main__":
    unittest.main()
