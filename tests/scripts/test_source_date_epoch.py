"""The time every build stamps (source_date_epoch of scripts/lib.sh): the changelog's newest entry,
in a checkout and in a copy without git alike, and a release commit whose own time drifted from
its entry stops the build."""

import os
import shutil
import subprocess
import tempfile
import unittest

LIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib.sh")
ENTRY = "Sat, 12 Dec 2026 12:00:00 +0800"
EPOCH = 1797048000  # ENTRY in seconds
LATER = "Mon, 14 Dec 2026 09:30:00 +0000"


def changelog(version, date):
    return (f"chengling ({version}) stable; urgency=medium\n\n  * Release {version}.\n\n"
            f" -- Chengling <support@chengling.com.cn>  {date}\n")


class SourceDateEpoch(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)
        self.repo = os.path.join(self.work, "repo")
        os.makedirs(os.path.join(self.repo, "packaging", "debian"))

    def git(self, *arguments, cwd=None, date=LATER):
        environment = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.org",
                           GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.org",
                           GIT_AUTHOR_DATE=date, GIT_COMMITTER_DATE=date)
        subprocess.run(["git", *arguments], cwd=cwd or self.repo, env=environment, check=True,
                       capture_output=True)

    def commit(self, files, date):
        for name, text in files.items():
            with open(os.path.join(self.repo, name), "w", encoding="utf-8") as file:
                file.write(text)
        self.git("add", "-A")
        self.git("commit", "-q", "-m", "change", date=date)

    def epoch(self, folder=None):
        return subprocess.run(["bash", "-c", f". '{LIB}' && source_date_epoch"],
                              cwd=folder or self.repo, capture_output=True, text=True)

    def test_the_changelogs_entry_with_or_without_git_and_drift_on_a_release_commit(self):
        release = {"packaging/debian/changelog": changelog("5.01", ENTRY)}
        source = {"app.cpp": "int main() {}\n"}
        # (case, commits as (files, commit date), the stamp expected or None for a refusal)
        cases = [
            ("a release commit made at its entry's time", [(release, ENTRY)], EPOCH),
            ("a release commit made later", [(release, LATER)], None),
            ("a later commit after a release made in time",
             [(release, ENTRY), (source, LATER)], EPOCH),
            ("a later commit after a release that drifted",
             [(release, LATER), (source, LATER)], EPOCH),
            ("a new entry written later than its date",
             [(release, ENTRY), ({"packaging/debian/changelog": changelog("5.02", ENTRY)},
                                 LATER)], None),
        ]
        for case, commits, expected in cases:
            with self.subTest(case):
                shutil.rmtree(self.repo)
                os.makedirs(os.path.join(self.repo, "packaging", "debian"))
                self.git("init", "-q")
                for files, date in commits:
                    self.commit(files, date)
                result = self.epoch()
                if expected is None:
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertIn("git commit --amend", result.stderr)
                else:
                    self.assertEqual((result.returncode, result.stdout.strip()),
                                     (0, str(expected)), result.stderr)
                # The same sources exported without git stamp the same time.
                export = os.path.join(self.work, "export")
                shutil.rmtree(export, ignore_errors=True)
                os.makedirs(export)
                archive = subprocess.run(["git", "archive", "HEAD"], cwd=self.repo,
                                         capture_output=True, check=True).stdout
                subprocess.run(["tar", "-x", "-C", export], input=archive, check=True)
                exported = self.epoch(export)
                self.assertEqual((exported.returncode, exported.stdout.strip()),
                                 (0, str(EPOCH)), exported.stderr)

    def test_a_shallow_clone_of_a_release_commit_stamps_its_entry(self):
        self.git("init", "-q")
        self.commit({"packaging/debian/changelog": changelog("5.00", ENTRY)}, ENTRY)
        self.commit({"packaging/debian/changelog": changelog("5.01", ENTRY)}, LATER)
        clone = os.path.join(self.work, "clone")
        self.git("clone", "-q", "--depth", "1", f"file://{self.repo}", clone, cwd=self.work)
        result = self.epoch(clone)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, str(EPOCH)),
                         result.stderr)

    def test_a_changelog_without_a_dated_entry_stops_the_build(self):
        with open(os.path.join(self.repo, "packaging", "debian", "changelog"), "w",
                  encoding="utf-8") as file:
            file.write("chengling (5.01) stable; urgency=medium\n\n  * Nothing signed.\n")
        result = self.epoch()
        self.assertNotEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
