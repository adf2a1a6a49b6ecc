"""Reading the program from the accessibility bus, as a screen reader does.

A private D-Bus session bus serves one test process: the accessibility bus launcher is started on
it on demand, Qt registers the program there (QT_LINUX_ACCESSIBILITY_ALWAYS_ON), and pyatspi in
this process reads it. pyatspi binds to the bus when it is first imported, so a process uses one
bus for all its tests.
"""

import os
import signal
import subprocess

from harness import Desktop, make_file, wait_for


class SessionBus:
    def __enter__(self):
        # Its own process group, so that the services it starts go with it.
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            start_new_session=True)
        self.address = self.daemon.stdout.readline().strip()
        if not self.address:
            self.__exit__()
            raise RuntimeError("dbus-daemon did not start")
        return self

    def __exit__(self, *exc):
        try:
            os.killpg(self.daemon.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.daemon.wait()
        self.daemon.stdout.close()

    def environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


class ReaderDesktop:
    """For a test class: one private desktop, its accessibility bus and a reader of it (pyatspi
    binds to one bus for the whole process), and a settings file with the demo password."""

    @classmethod
    def setUpClass(cls):
        cls.bus = SessionBus().__enter__()
        cls.addClassCleanup(cls.bus.__exit__, None, None, None)
        cls.desktop = Desktop().__enter__()
        cls.addClassCleanup(cls.desktop.__exit__, None, None, None)
        cls.desktop.env.update(cls.bus.environment())
        cls.reader = Reader(cls.bus, cls.desktop.env["DISPLAY"])
        make_file(cls.desktop.settings_file())


class Reader:
    """The program as the accessibility bus shows it. Create it after the bus is up."""

    def __init__(self, bus, display):
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        os.environ["DISPLAY"] = display
        import pyatspi  # noqa: E402 -- binds to the bus named above

        self.pyatspi = pyatspi
        self.desktop = pyatspi.Registry.getDesktop(0)

    def application(self, pid):
        def find():
            for index in range(self.desktop.childCount):
                app = self.desktop.getChildAtIndex(index)
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except Exception:  # an application that went away meanwhile
                    continue
            return None

        return wait_for(find, timeout=15, what=f"program {pid} on the accessibility bus")

    def application_named(self, name):
        """The application of that name on the bus now, or None."""
        for index in range(self.desktop.childCount):
            try:
                app = self.desktop.getChildAtIndex(index)
                if app is not None and app.name == name:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        return None

    def listened_to(self):
        """The events that some client of the accessibility bus has asked the registry for."""
        from gi.repository import Gio, GLib

        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000,
                                    None).unpack()[0]
        bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            events = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                   "org.a11y.atspi.Registry", "GetRegisteredEvents", None, None,
                                   Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        finally:
            bus.close_sync(None)
        return {event for _, event in events}

    def windows(self, app):
        """(role, name, description, active) of each window of the program, minimised or not."""
        result = []
        for window in self._children(app):
            states = window.getState()
            result.append((window.getRoleName(), window.name, window.description,
                           states.contains(self.pyatspi.STATE_ACTIVE)))
        return sorted(result)

    def focused(self, app):
        """(window name, role, name) of the control with the keyboard focus, or None."""
        for window in self._children(app):
            if not window.getState().contains(self.pyatspi.STATE_ACTIVE):
                continue
            found = self._focused_in(window)
            if found is not None:
                return (window.name, found.getRoleName(), found.name)
        return None

    def wait_focused(self, app, window, role, name, timeout):
        """Waits until the focus is on that control; fails naming where it is instead."""
        wanted = (window, role, name)
        try:
            wait_for(lambda: self.focused(app) == wanted, timeout=timeout,
                     what=f"the focus on {name!r}")
        except AssertionError:
            raise AssertionError(f"focus {self.focused(app)}, wanted {wanted}") from None

    def checked(self, app, name):
        """Whether the option of that name is the chosen one."""
        for window in self._children(app):
            found = self._named(window, name)
            if found is not None:
                return found.getState().contains(self.pyatspi.STATE_CHECKED)
        return None

    def text_length(self, app, name):
        """How many characters the text box of that name holds (never which)."""
        for window in self._children(app):
            found = self._named(window, name)
            if found is not None:
                return found.queryText().characterCount
        return None

    def _named(self, node, name):
        for child in self._children(node):
            if child.name == name:
                return child
            found = self._named(child, name)
            if found is not None:
                return found
        return None

    def tree(self, window_name, app):
        """(role, name, parent name) of everything a screen reader meets in the window."""
        for window in self._children(app):
            if window.name == window_name:
                result = []
                self._walk(window, result)
                return result
        return None

    def _walk(self, node, result):
        for child in self._children(node):
            if child.getState().contains(self.pyatspi.STATE_SHOWING):
                result.append((child.getRoleName(), child.name, node.name))
                self._walk(child, result)

    def _focused_in(self, node):
        for child in self._children(node):
            if child.getState().contains(self.pyatspi.STATE_FOCUSED):
                return child
            found = self._focused_in(child)
            if found is not None:
                return found
        return None

    @staticmethod
    def _children(node):
        children = []
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                children.append(child)
        return children
