"""The program while its settings file sits on storage that stops answering (a stalled network
share, here a FUSE file system that never answers): a read that hangs in the kernel keeps neither
the single-copy mark nor more threads than one, however the program ends and however often the
teacher clicks 硬件设置."""

import os
import resource
import signal
import subprocess
import sys
import time
import unittest

from harness import (SETTINGS_ENTRY, TITLE, TROUBLE, Desktop, LOGIN, answer_box, stop,
                     wait_for)

HERE = os.path.dirname(os.path.abspath(__file__))


def tasks_waiting_in_the_kernel(pid):
    """The threads of `pid` that wait in the kernel for the stalled share to answer: in FUSE's wait
    for an answer, which a signal turns into the uninterruptible wait (state D)."""
    waiting = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/stat", encoding="utf-8") as stat:
                state = stat.read().rpartition(")")[2].split()[0]
            with open(f"/proc/{pid}/task/{task}/wchan", encoding="utf-8") as wchan:
                waits_for = wchan.read()
            if state == "D" or waits_for == "request_wait_answer":
                waiting.append(task)
    except FileNotFoundError:
        pass  # the process or a thread ended while being looked at
    return waiting


def threads_and_descriptors(pid):
    """How many threads the process has, and how many descriptors its threads share."""
    return len(os.listdir(f"/proc/{pid}/task")), len(os.listdir(f"/proc/{pid}/fd"))


class StalledStorage(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0 or not os.path.exists("/dev/fuse"):
            self.skipTest("a stalled share is mounted with FUSE, which needs root and /dev/fuse")
        self.desktop = Desktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        folder = os.path.join(self.desktop.program_dir, "sys")
        os.makedirs(folder)
        share = subprocess.Popen([sys.executable, os.path.join(HERE, "stalled_share.py"), folder],
                                 stdout=subprocess.PIPE, text=True)
        # Ended before the desktop: only then can the programs that hang in it end.
        self.addCleanup(self.end_share, share, folder)
        self.share, self.share_folder = share, folder
        if share.stdout.readline().strip() != "ready":
            self.fail(f"the stalled share did not start ({share.wait()})")

    @staticmethod
    def end_share(share, folder):
        share.kill()  # every request still waiting fails, and the hung reads end
        share.wait()
        subprocess.run(["umount", "--lazy", folder], check=False, stderr=subprocess.DEVNULL)

    def start_and_stall(self, env=None):
        """A copy whose click on 硬件设置 hangs in the stalled share; returns it and its window."""
        program = self.desktop.start(extra_env=env)
        main = self.desktop.wait_window(pid=program.pid, name=TITLE)
        time.sleep(0.3)
        x, y, _, _ = self.desktop.geometry(main)
        self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
        wait_for(lambda: tasks_waiting_in_the_kernel(program.pid), timeout=10,
                 what="the read hanging in the stalled share")
        return program, main

    def test_an_ended_copy_lets_the_next_one_start(self):
        def by(number):
            return lambda program, main: program.send_signal(number)

        # A signal whose default action dumps core (a crash, SIGQUIT, an abort) waits for every
        # thread before the process lets go of anything: the program must let go of its mark
        # first, and still end by that signal.
        dumping = [signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS]
        endings = [
            ("SIGTERM", by(signal.SIGTERM)),
            ("SIGHUP (logout)", by(signal.SIGHUP)),
            ("SIGKILL", by(signal.SIGKILL)),
            ("the display lost", lambda program, main: self.lose_display(main)),
            *((number.name, by(number)) for number in dumping),
        ]
        # No core files in the test's folders, nor to a core handler: the kernel writes none
        # below a page, to a file or a pipe.
        soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE,
                           (1 if hard == resource.RLIM_INFINITY or hard >= 1 else hard, hard))
        self.addCleanup(resource.setrlimit, resource.RLIMIT_CORE, (soft, hard))
        ended_by = {}
        for index, (name, end) in enumerate(endings):
            with self.subTest(name):
                # A runtime folder of the row's own: a mark left behind fails this row alone.
                runtime = os.path.join(self.desktop.folder, f"runtime-{index}")
                os.mkdir(runtime, 0o700)
                env = {"XDG_RUNTIME_DIR": runtime}
                program, main = self.start_and_stall(env)
                end(program, main)
                ended_by[program] = name
                # The process cannot go while its read hangs in the kernel; its mark must.
                wait_for(lambda: not self.desktop.windows(pid=program.pid), timeout=10,
                         what="the ended copy's windows gone")
                self.assertTrue(tasks_waiting_in_the_kernel(program.pid),
                                "the read no longer hangs: the test proves nothing")
                started = time.monotonic()
                following = self.desktop.start(extra_env=env)
                try:
                    window = self.desktop.wait_window(pid=following.pid, name=TITLE)
                    self.assertEqual(self.desktop.geometry(window)[2:], (510, 367),
                                     "the next copy was refused")
                    self.assertLess(time.monotonic() - started, 10)
                finally:
                    stop(following)
        # Once the storage answers, each copy ends as its signal ends a program.
        self.end_share(self.share, self.share_folder)
        for program, name in ended_by.items():
            if name in {number.name for number in dumping}:
                self.assertEqual(program.wait(20), -signal.Signals[name], name)

    def lose_display(self, window):
        """The X server drops the program's connection, as when the display goes."""
        from Xlib import display as xdisplay  # Debian's python3-xlib

        connection = xdisplay.Display(self.desktop.env["DISPLAY"])
        try:
            connection.create_resource_object("window", window).kill_client()
            connection.sync()
        finally:
            connection.close()

    def test_clicks_while_a_read_hangs_start_no_more_reads(self):
        program = self.desktop.start()
        self.addCleanup(program.send_signal, signal.SIGKILL)
        main = self.desktop.wait_window(pid=program.pid, name=TITLE)
        time.sleep(0.3)
        counts = []
        for click in range(4):
            x, y, _, _ = self.desktop.geometry(main)
            self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
            # Each click waits its 5 s for the storage, then says it did not answer.
            answer_box(self.desktop, lambda: self.desktop.windows(pid=program.pid, name=TROUBLE,
                                                                  box=True),
                       TROUBLE, timeout=20)
            login = self.desktop.wait_window(pid=program.pid, name=LOGIN)
            lx, ly, _, _ = self.desktop.geometry(login)
            self.desktop.click(lx + 285, ly + 124)  # 取消
            wait_for(lambda: not self.desktop.iconic(main), timeout=5,
                     what="the main window restored")
            self.assertEqual(len(tasks_waiting_in_the_kernel(program.pid)), 1,
                             f"after click {click + 1}")
            counts.append(threads_and_descriptors(program.pid))
        threads, descriptors = zip(*counts)
        self.assertLessEqual(max(threads[1:]), threads[0], counts)
        self.assertLessEqual(max(descriptors[1:]), descriptors[0], counts)
        self.assertIsNone(program.poll())


if __name__ == "__main__":
    unittest.main()
