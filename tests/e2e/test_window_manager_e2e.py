"""What the window manager is told about the program's windows: the message boxes are fixed-size
dialogs with the program's icon that ask for no minimise or maximise button; the skin's small
windows bring no icon of their own."""

import time
import unittest

from Xlib import X, display as xdisplay

from harness import SETTINGS_ENTRY, TITLE, Desktop, answer_box, make_file, wait_for

LOGIN = "查询设置登录"
NOTICE = "^软件提示$"
SETTINGS = "^硬件设置$"  # also the title of its message boxes
PROGRAM_ICON = [(32, 32), (64, 64)]
# Openbox puts its own 48x48 picture on any window that brings no icon.
NO_ICON = ([], [(48, 48)])
MWM_HINTS_FUNCTIONS = 0x1
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x1, 0x8, 0x10


class WindowManagerHints(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        make_file(self.desktop.settings_file())
        self.program = self.desktop.start()
        self.main = self.desktop.wait_window(pid=self.program.pid, name=TITLE)
        time.sleep(0.3)
        self.origin = self.desktop.geometry(self.main)[:2]

    def properties(self, window):
        """Icon sizes, Motif hints and the minimum and maximum size the window gives."""
        connection = xdisplay.Display(self.desktop.env["DISPLAY"])
        try:
            resource = connection.create_resource_object("window", window)
            icon = resource.get_full_property(connection.intern_atom("_NET_WM_ICON"),
                                              X.AnyPropertyType)
            data = list(icon.value) if icon else []
            sizes = []
            while len(data) >= 2:
                width, height = data[0], data[1]
                sizes.append((width, height))
                data = data[2 + width * height:]
            motif = resource.get_full_property(connection.intern_atom("_MOTIF_WM_HINTS"),
                                               X.AnyPropertyType)
            hints = resource.get_wm_normal_hints()
            return {"icon": sorted(sizes), "motif": list(motif.value) if motif else [],
                    "min": (hints.min_width, hints.min_height),
                    "max": (hints.max_width, hints.max_height)}
        finally:
            connection.close()

    def check_box(self, pid, title):
        box = self.desktop.wait_window(pid=pid, name=title)
        time.sleep(0.3)
        found = self.properties(box)
        self.assertEqual(found["icon"], PROGRAM_ICON)
        flags, functions = found["motif"][:2]
        self.assertTrue(flags & MWM_HINTS_FUNCTIONS, "the box leaves every function to the WM")
        self.assertFalse(functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
                         f"functions {functions:#x} include minimise or maximise")
        self.assertEqual(found["min"], found["max"])
        self.assertEqual(found["min"], self.desktop.geometry(box)[2:])
        actions = self.desktop.prop(box, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
            self.assertNotIn(f"_NET_WM_ACTION_{action}", actions)
        answer_box(self.desktop, lambda: self.desktop.windows(pid=pid, name=title), title)

    def test_message_boxes_are_fixed_dialogs_with_the_program_icon(self):
        second = self.desktop.start()
        self.check_box(second.pid, TITLE)

        self.desktop.click(self.origin[0] + SETTINGS_ENTRY[0], self.origin[1] + SETTINGS_ENTRY[1])
        login = self.desktop.wait_window(pid=self.program.pid, name=LOGIN)
        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.type_text("wrong")
        self.desktop.key("Return")
        self.check_box(self.program.pid, "^登录$")

    def test_only_the_main_window_brings_an_icon(self):
        self.assertEqual(self.properties(self.main)["icon"], PROGRAM_ICON)

        self.desktop.click(self.origin[0] + 407 + 44, self.origin[1] + 213 + 45)  # 设置查询
        notice = self.desktop.wait_window(pid=self.program.pid, name=NOTICE)
        self.assertIn(self.properties(notice)["icon"], NO_ICON)
        x, y, _, _ = self.desktop.geometry(notice)
        self.desktop.click(x + 254, y + 162)  # 取消
        wait_for(lambda: not self.desktop.windows(pid=self.program.pid, name=NOTICE),
                 timeout=3, what="the notice closed")

        self.desktop.click(self.origin[0] + SETTINGS_ENTRY[0], self.origin[1] + SETTINGS_ENTRY[1])
        login = self.desktop.wait_window(pid=self.program.pid, name=LOGIN)
        self.assertIn(self.properties(login)["icon"], NO_ICON)
        self.desktop.xdotool("windowactivate", "--sync", login)
        self.desktop.type_text("123456")
        self.desktop.key("Return")
        settings = self.desktop.wait_window(pid=self.program.pid, name=SETTINGS, box=False)
        self.assertIn(self.properties(settings)["icon"], NO_ICON)


if __name__ == "__main__":
    unittest.main()
