"""On a Wayland desktop (weston, headless): the program runs on the X display when there is one
beside the Wayland display, natively when there is only the Wayland display, and on whatever
platform the user chose."""

import time
import unittest

from harness import TITLE, Desktop, XWaylandDesktop, find_image, wait_for

MAIN_SIZE = (510, 367)
NOTICE = "^软件提示$"  # the title painted on the notice
NOTICE_SIZE = (312, 191)
SET_BUTTON = (407 + 44, 213 + 45)
LOGO = (60, 130)
# The platform is the program's own choice: nothing in the test's environment may make it.
NO_CHOICE = {"QT_QPA_PLATFORM": None}


def centred(size, screen):
    return ((screen[0] - size[0]) // 2, (screen[1] - size[1]) // 2)


class OnXWayland(unittest.TestCase):
    """Both displays set, the X one the compositor's XWayland: as on GNOME."""

    SCREEN = (1280, 1024)

    def setUp(self):
        self.desktop = XWaylandDesktop(*self.SCREEN).__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def x_rendering(self):
        """The main window as the program draws it on the X display, then ended."""
        program = self.desktop.start(NO_CHOICE)
        window = self.desktop.wait_window(pid=program.pid, name=TITLE)
        image = wait_for(lambda: self._painted(window), what="the main window painted")
        self.end(program, image)
        return image

    def end(self, program, image):
        program.kill()
        program.wait(5)
        wait_for(lambda: not self.on_compositor(image), what="the main window gone")

    def _painted(self, window):
        image = self.desktop.window_image(window)
        # Before the first paint the window is one flat colour.
        return image if len(set(image.rgb[i:i + 3] for i in range(0, 3 * 2000, 3))) > 1 else None

    def on_compositor(self, image):
        return find_image(image, self.desktop.compositor_image())

    def test_main_window_is_centred_on_the_compositor_output(self):
        program = self.desktop.start(NO_CHOICE)
        window = self.desktop.wait_window(pid=program.pid, name=TITLE)
        place = centred(MAIN_SIZE, self.SCREEN)
        # Where the compositor shows it is what counts: XWayland's own idea of the window's place
        # is sometimes weston's (32, 32), while weston shows the window where the program put it.
        image = wait_for(lambda: self._painted(window), what="the main window painted")
        wait_for(lambda: self.on_compositor(image) == [place], timeout=10,
                 what="the main window centred on the compositor's output")

    def test_with_only_the_wayland_display_the_main_window_shows_natively(self):
        image = self.x_rendering()
        # DISPLAY left over from an XWayland that is gone: no X server answers there.
        for display in (None, ":4093"):
            with self.subTest(DISPLAY=display):
                program = self.desktop.start({**NO_CHOICE, "DISPLAY": display})
                [place] = wait_for(lambda: self.on_compositor(image), timeout=15,
                                   what="the main window on the compositor")
                self.assertIsNone(program.poll())
                self.assertEqual(self.desktop.windows(pid=program.pid), [],
                                 "it went to the X display")
                # The compositor places it; it lies wholly on the output.
                self.assertLessEqual(place[0] + MAIN_SIZE[0], self.SCREEN[0])
                self.assertLessEqual(place[1] + MAIN_SIZE[1], self.SCREEN[1])
                self.end(program, image)

    def test_the_users_platform_wins(self):
        image = self.x_rendering()
        with self.subTest("wayland beside XWayland"):
            program = self.desktop.start({"QT_QPA_PLATFORM": "wayland"})
            wait_for(lambda: self.on_compositor(image), timeout=15,
                     what="the main window shown natively")
            self.assertEqual(self.desktop.windows(pid=program.pid), [],
                             "it went to the X display")
            self.end(program, image)
        with self.subTest("xcb without an X display"):
            program = self.desktop.start({"QT_QPA_PLATFORM": "xcb", "DISPLAY": None})
            self.assertNotEqual(program.wait(15), 0, "it ran on another platform")
            self.assertEqual(self.on_compositor(image), [])


class BesideAnXDisplay(unittest.TestCase):
    """Both displays set, the X one Xvfb with openbox: the small windows stay off the taskbar."""

    SCREEN = (1024, 768)

    def setUp(self):
        self.desktop = Desktop(*self.SCREEN, wayland=True).__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def start(self, extra_env):
        self.program = self.desktop.start(extra_env)
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)
        self.origin = self.desktop.geometry(self.main)[:2]

    def click(self, x, y):
        self.desktop.click(self.origin[0] + x, self.origin[1] + y)

    def test_main_window_and_notice_are_centred_and_the_notice_skips_the_taskbar(self):
        self.start(NO_CHOICE)
        self.assertEqual(self.origin, centred(MAIN_SIZE, self.SCREEN))
        self.assertNotIn("SKIP_TASKBAR", self.desktop.prop(self.main, "_NET_WM_STATE"))
        self.click(*SET_BUTTON)
        notice = self.desktop.wait_window(pid=self.program.pid, name=NOTICE)
        self.assertEqual(self.desktop.geometry(notice),
                         (*centred(NOTICE_SIZE, self.SCREEN), *NOTICE_SIZE))
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", self.desktop.prop(notice, "_NET_WM_STATE"))

    def test_programs_started_from_it_get_the_users_platform_choice(self):
        # The program's own choice is for itself: the web browser chooses again.
        for chosen, handed_on in ((None, "(unset)"), ("xcb", "xcb")):
            with self.subTest(chosen=chosen):
                open(self.desktop.handler_platform_log, "w", encoding="utf-8").close()
                self.start({"QT_QPA_PLATFORM": chosen})
                try:
                    self.click(*LOGO)
                    wait_for(lambda: self.desktop.handler_platforms(), timeout=5,
                             what="the URL handler")
                    self.assertEqual(self.desktop.handler_platforms(), [handed_on])
                finally:
                    self.program.kill()
                    self.program.wait(5)
                    wait_for(lambda: not self.desktop.windows(name=TITLE), timeout=5,
                             what="the main window gone")


if __name__ == "__main__":
    unittest.main()
