"""The main window on a real X server: placement, drag, the product page, the single copy."""

import signal
import time
import unittest

from harness import SETTINGS_ENTRY, TITLE, Desktop, make_file, stop, wait_for

PRODUCT_PAGE = "http://www.chengling.com.cn/rov-k80.html"
HOME_PAGE = "http://www.chengling.com.cn"
NOTICE = "^软件提示$"
LOGIN = "^查询设置登录$"
SETTINGS = "^硬件设置$"
# Long enough for a second action of a double-click to show, had there been one.
SETTLE = 1.0


class MainWindowOnScreen(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.program = self.desktop.start()
        self.window = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)

    def test_window_is_undecorated_centred_and_in_the_taskbar(self):
        x, y, width, height = self.desktop.geometry(self.window)
        self.assertEqual((width, height), (510, 367))
        self.assertEqual((x, y), ((1024 - 510) // 2, (768 - 367) // 2))
        self.assertEqual(self.desktop.title(self.window), TITLE)
        self.assertIn("0, 0, 0, 0", self.desktop.prop(self.window, "_NET_FRAME_EXTENTS"))
        self.assertNotIn("SKIP_TASKBAR", self.desktop.prop(self.window, "_NET_WM_STATE"))
        self.assertFalse(self.desktop.iconic(self.window))

    def test_pictures_are_shown_without_an_image_decoder(self):
        # The artwork is packed at build time: neither the start nor a hover (which shows a
        # button's second picture) may load an image-format plugin.
        x, y, _, _ = self.desktop.geometry(self.window)
        self.desktop.xdotool("mousemove", str(x + 58), str(y + 258))
        time.sleep(0.3)
        with open(f"/proc/{self.program.pid}/maps", encoding="utf-8") as maps:
            loaded = {line.split()[-1] for line in maps if "/" in line}
        self.assertTrue(any("libQt6Gui" in path for path in loaded))
        self.assertEqual([path for path in loaded if "/imageformats/" in path], [])

    def test_drag_strip_moves_the_window_with_any_button(self):
        for button in (1, 2, 3):
            with self.subTest(button=button):
                x, y, _, _ = self.desktop.geometry(self.window)
                self.desktop.drag((x + 200, y + 10), (x + 260, y + 50), button=button)
                moved = wait_for(lambda: self.desktop.geometry(self.window)[:2] != (x, y),
                                 timeout=3, what="the window to move")
                self.assertTrue(moved)
                self.assertEqual(self.desktop.geometry(self.window)[:2], (x + 60, y + 40))

    def test_painted_icon_left_of_the_strip_does_not_drag(self):
        x, y, _, _ = self.desktop.geometry(self.window)
        self.desktop.drag((x + 16, y + 10), (x + 96, y + 70))
        self.assertEqual(self.desktop.geometry(self.window)[:2], (x, y))

    def test_logo_area_opens_the_product_page_once_per_click(self):
        x, y, _, _ = self.desktop.geometry(self.window)
        self.desktop.click(x + 60, y + 130)
        wait_for(lambda: self.desktop.opened(), timeout=5, what="the URL handler")
        self.desktop.click(x + 400, y + 70)
        wait_for(lambda: len(self.desktop.opened()) == 2, timeout=5, what="a second start")
        self.assertEqual(self.desktop.opened(), [PRODUCT_PAGE, PRODUCT_PAGE])

    def test_double_click_acts_once_and_what_it_opens_has_the_keyboard(self):
        make_file(self.desktop.settings_file())
        x, y, _, _ = self.desktop.geometry(self.window)
        pid = self.program.pid
        rows = [
            # (what, where on the main window or the notice, what must follow)
            ("logo", lambda: (x + 60, y + 130), [PRODUCT_PAGE]),
            ("设置查询", lambda: (x + 451, y + 258), [PRODUCT_PAGE]),
            ("notice 确定", lambda: self.on_notice(174, 162), [PRODUCT_PAGE, HOME_PAGE]),
            ("notice 取消", lambda: self.on_notice(254, 162), [PRODUCT_PAGE, HOME_PAGE]),
        ]
        for what, where, opened in rows:
            with self.subTest(what=what):
                self.desktop.double_click(*where())
                wait_for(lambda: self.desktop.opened() == opened, timeout=5,
                         what=f"the pages opened after {what}")
                time.sleep(SETTLE)
                self.assertEqual(self.desktop.opened(), opened)
                self.assertIsNone(self.program.poll())
                self.assertLessEqual(len(self.desktop.windows(pid=pid, name=NOTICE)), 1)
        self.assertEqual(self.desktop.windows(pid=pid, name=NOTICE), [])

        # 硬件设置: one login, which takes what the teacher types without a click.
        self.desktop.double_click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
        login = self.desktop.wait_window(pid=pid, name=LOGIN)
        time.sleep(SETTLE)
        self.assertEqual(self.desktop.windows(pid=pid, name=LOGIN), [login])
        self.desktop.type_text("123456")
        self.desktop.key("Return")
        self.desktop.wait_window(pid=pid, name=SETTINGS, box=False)

    def on_notice(self, x, y):
        notice = self.desktop.wait_window(pid=self.program.pid, name=NOTICE)
        nx, ny, _, _ = self.desktop.geometry(notice)
        return nx + x, ny + y

    def test_second_copy_says_so_and_ends_without_a_window(self):
        before = self.desktop.geometry(self.window)
        second = self.desktop.start()
        box = self.desktop.wait_window(pid=second.pid, name=TITLE)
        _, _, width, height = self.desktop.geometry(box)
        self.assertLess((width, height), (510, 367), "the second copy showed a main window")
        self.assertEqual(self.desktop.windows(pid=second.pid), [box])
        self.desktop.xdotool("windowactivate", "--sync", box)
        self.desktop.key("Return")
        self.assertEqual(second.wait(10), 0)
        self.assertEqual(self.desktop.geometry(self.window), before)
        self.assertIsNone(self.program.poll())

    def test_command_line_is_not_read(self):
        # Qt's own options would start a hidden copy that holds the single-copy mark, or
        # retitle and misplace the window: none is passed on.
        stop(self.program)
        again = self.desktop.start(args=["-platform", "offscreen", "-qwindowtitle", "other",
                                         "-qwindowgeometry", "100x100+5+5", "-reverse"])
        window = self.desktop.wait_window(pid=again.pid, name=TITLE)
        self.assertEqual(self.desktop.title(window), TITLE)
        self.assertEqual(self.desktop.geometry(window),
                         ((1024 - 510) // 2, (768 - 367) // 2, 510, 367))
        stop(again)

    def test_unusable_scale_factors_are_ignored(self):
        # A negative factor crashed Qt's painting; zero, a huge one or nan started an invisible
        # copy that held the single-copy mark. Sane factors still apply.
        stop(self.program)
        for variable, value, scale in [("QT_SCALE_FACTOR", "-1", 1),
                                       ("QT_SCALE_FACTOR", "0", 1),
                                       ("QT_SCALE_FACTOR", "1e9", 1),
                                       ("QT_SCALE_FACTOR", "nan", 1),
                                       ("QT_SCALE_FACTOR", "2", 2),
                                       ("QT_SCREEN_SCALE_FACTORS", "-1", 1),
                                       ("QT_SCREEN_SCALE_FACTORS", "2", 2)]:
            with self.subTest(f"{variable}={value}"):
                program = self.desktop.start(extra_env={variable: value})
                try:
                    window = self.desktop.wait_window(pid=program.pid, name=TITLE)
                    # Centred in the screen's logical pixels.
                    x, y = (1024 // scale - 510) // 2, (768 // scale - 367) // 2
                    self.assertEqual(self.desktop.geometry(window),
                                     (x * scale, y * scale, 510 * scale, 367 * scale))
                    time.sleep(0.5)
                    self.assertIsNone(program.poll(), "the program ended")
                finally:
                    stop(program)

    def test_scale_factors_are_bounded_together(self):
        # Each in its range, the factors multiplied to windows of thousands of pixels; the
        # desktop's Xft.dpi resource scaled them without any bound.
        stop(self.program)
        for name, env, xft_dpi, scale in [
                ("QT_SCALE_FACTOR=4 with QT_FONT_DPI=288", {"QT_SCALE_FACTOR": "4",
                                                            "QT_FONT_DPI": "288"}, None, 3),
                ("QT_SCALE_FACTOR=8 with Xft.dpi 192", {"QT_SCALE_FACTOR": "8"}, 192, 2),
                ("Xft.dpi 100000", {}, 100000, 1)]:
            with self.subTest(name):
                self.set_font_resolution(xft_dpi)
                program = self.desktop.start(extra_env=env)
                try:
                    window = self.desktop.wait_window(pid=program.pid, name=TITLE)
                    self.assertEqual(self.desktop.geometry(window)[2:],
                                     (510 * scale, 367 * scale))
                finally:
                    stop(program)
                    self.set_font_resolution(None)

    def set_font_resolution(self, dpi):
        """The desktop's Xft.dpi X resource, as xrdb sets it; None removes it."""
        from Xlib import Xatom, display as xdisplay  # Debian's python3-xlib

        connection = xdisplay.Display(self.desktop.env["DISPLAY"])
        try:
            root = connection.screen().root
            if dpi is None:
                root.delete_property(Xatom.RESOURCE_MANAGER)
            else:
                root.change_property(Xatom.RESOURCE_MANAGER, Xatom.STRING, 8,
                                     f"Xft.dpi:\t{dpi}\n".encode())
            connection.sync()
        finally:
            connection.close()

    def test_a_killed_copy_does_not_block_the_next_start(self):
        self.program.send_signal(signal.SIGKILL)
        self.program.wait(5)
        again = self.desktop.start()
        window = self.desktop.wait_window(pid=again.pid, name=TITLE)
        self.assertEqual(self.desktop.geometry(window)[2:], (510, 367))
        stop(again)


if __name__ == "__main__":
    unittest.main()
