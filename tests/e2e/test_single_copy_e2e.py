"""Only one copy runs: simultaneous starts, and starts while the first copy is busy."""

import subprocess
import time
import unittest

from harness import SETTINGS_ENTRY, TITLE, Desktop, wait_for

ROUNDS = 10
COPIES = 20


class SingleCopyUnderStress(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def refuse(self, process):
        """The copy shows only its box; OK ends it."""
        box = self.desktop.wait_window(pid=process.pid, name=TITLE, timeout=30)
        self.assertLess(self.desktop.geometry(box)[2:], (510, 367))
        self.desktop.xdotool("windowactivate", "--sync", box, check=False)
        self.desktop.key("Return")
        self.assertEqual(process.wait(10), 0)

    def answer(self, window_id, process):
        """Presses OK on a refused copy's box until the copy ends."""
        for _ in range(20):
            self.desktop.xdotool("windowactivate", "--sync", window_id, "key", "Return",
                                 check=False)
            try:
                return process.wait(0.5)
            except subprocess.TimeoutExpired:
                continue
        return process.wait(1)

    def test_simultaneous_starts_leave_exactly_one_copy(self):
        for round_number in range(ROUNDS):
            with self.subTest(round=round_number):
                copies = [self.desktop.start() for _ in range(COPIES)]
                try:
                    self.run_round(copies)
                finally:
                    for process in copies:
                        process.kill()
                        process.wait()

    def run_round(self, copies):
        pids = {p.pid for p in copies}

        def shown():
            windows = [c for c in self.desktop.clients() if c[1] in pids and c[2] == TITLE]
            return windows if len({c[1] for c in windows}) == COPIES else None

        windows = wait_for(shown, timeout=60, what="every copy to show a window")
        mains = [c for c in windows if (c[3], c[4]) == (510, 367)]
        self.assertEqual(len(mains), 1, windows)
        winner = mains[0][1]
        by_pid = {p.pid: p for p in copies}
        for window_id, pid, _, _, _ in windows:
            if pid != winner:
                self.assertEqual(self.answer(window_id, by_pid[pid]), 0)
        self.assertIsNone(by_pid[winner].poll())

    def test_start_during_the_two_second_wait_is_refused(self):
        first = self.desktop.start()
        main = self.desktop.wait_window(pid=first.pid, name=TITLE)
        time.sleep(0.3)
        x, y, _, _ = self.desktop.geometry(main)
        self.desktop.click(x + 58, y + 258)  # 互动课堂: two seconds of wait
        second = self.desktop.start()
        self.refuse(second)
        self.desktop.wait_window(pid=first.pid, name="软件提示")  # the first copy's notice
        self.assertEqual(self.desktop.geometry(main)[:2], (x, y))

    def test_start_while_the_first_copy_shows_a_message_is_refused(self):
        first = self.desktop.start()  # no settings file: the entry reports it in a box
        main = self.desktop.wait_window(pid=first.pid, name=TITLE)
        time.sleep(0.3)
        x, y, _, _ = self.desktop.geometry(main)
        self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
        box = self.desktop.wait_window(pid=first.pid, name="硬件设置")
        second = self.desktop.start()
        self.refuse(second)
        # openbox may take the first copy's box off the screen for a moment as the second copy's
        # box goes; it must come back, not be gone.
        wait_for(lambda: box in self.desktop.windows(pid=first.pid, name="硬件设置"), timeout=3,
                 what="the first copy's box still shown")
        self.assertIsNone(first.poll())


if __name__ == "__main__":
    unittest.main()
