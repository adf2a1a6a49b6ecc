"""The Windows program as a school installs it: the Windows Installer package installed silently
in a fresh Wine prefix, as msiexec or Group Policy does, then the installed program started from
its Start-menu entry and checked on screen as a teacher meets it; upgrade, downgrade and removal
as an administrator does them."""

import base64
import hashlib
import os
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from wine_desktop import (BROWSER, DESKTOPS, FOLDER, NEXT_PACKAGE, PACKAGE, REBUILT_PACKAGE,
                          START_MENUS, WineDesktop, time, wait_for)
from harness import SETTINGS_ENTRY, answer_box  # the e2e harness, on the path through wine_desktop

TITLE = "澄翎互动教学反馈系统"
PRODUCT_PAGE = "http://www.chengling.com.cn/rov-k80.html"
NOTICE = "软件提示"
LOGIN = "查询设置登录"
SETTINGS = "硬件设置"  # also the title of the settings window's boxes
# The tests run in a Chinese locale: the tool reads and writes code page 936.
CODE_PAGE = "gbk"
APPS_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
SETTINGS_KEY = "HKCU\\Software\\Chengling\\chengling"
MACHINE_SETTINGS_KEY = "HKLM\\Software\\Chengling\\chengling"
VERSION = re.search(r"chengling-([0-9.]+)-x64\.msi$", PACKAGE).group(1) if PACKAGE else ""
NEXT_VERSION = re.search(r"chengling-([0-9.]+)-x64\.msi$", NEXT_PACKAGE).group(1) \
    if NEXT_PACKAGE else ""
# The Linux program's main window, which the Windows one is to match.
REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                         "screenshot.png")
# Where the screenshots at each display scale are kept for a look (scripts/windows test sets it).
SCREENSHOTS = os.environ.get("CHENGLING_SCREENSHOTS", "")
# A stored password in characters of code page 936 beyond ASCII.
CHINESE_PASSWORD = "中文12"
# The certificates the build signed with (scripts/windows), when it signed.
SIGNING_CHAIN = os.environ.get("CHENGLING_SIGNING_CHAIN", "")


def reg_export(desktop, key):
    """The values of a registry key and of the keys below it, by key, read from reg's UTF-16
    export; numbers as int. None when the key does not exist."""
    path = os.path.join(desktop.folder, "export.reg")
    if os.path.exists(path):
        os.remove(path)
    if desktop.wine("reg", "export", key, "Z:" + path.replace("/", "\\"), "/y",
                    check=False).returncode:
        return None
    with open(path, encoding="utf-16") as exported:
        keys = {}
        values = None
        for line in exported.read().splitlines():
            if line.startswith("[") and line.endswith("]"):
                values = keys.setdefault(line[1:-1], {})
                continue
            name, equals, value = line.partition("=")
            if not equals or not name.startswith('"') or values is None:
                continue
            if value.startswith("dword:"):
                values[name.strip('"')] = int(value[len("dword:"):], 16)
            else:
                values[name.strip('"')] = value.strip('"').replace("\\\\", "\\")
        return keys


def reg_values(desktop, key):
    keys = reg_export(desktop, key)
    return None if keys is None else next(iter(keys.values()), {})


def apps_entries(desktop):
    """The program's entries under Apps (Add or Remove Programs)."""
    keys = reg_export(desktop, APPS_KEY) or {}
    return [values for values in keys.values() if values.get("DisplayName") == TITLE]


def package_table(package, table):
    """A table of a package as msitools reads it: tab-separated rows after three header lines."""
    exported = subprocess.run(["msiinfo", "export", package, table], capture_output=True,
                              text=True, check=True).stdout
    return [line.split("\t") for line in exported.splitlines()[3:]]


def package_files(package):
    """{path below the program folder: (version, SHA-256)} of the files a package carries."""
    versions = {row[2].split("|")[-1].lower(): row[4] for row in package_table(package, "File")}
    files = {}
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["msiextract", "-C", scratch, package], check=True,
                       stdout=subprocess.DEVNULL)
        folder = os.path.join(scratch, "Chengling")
        for root, _, names in os.walk(folder):
            for name in names:
                with open(os.path.join(root, name), "rb") as file:
                    digest = hashlib.sha256(file.read()).hexdigest()
                files[os.path.relpath(os.path.join(root, name), folder)] = \
                    (versions[name.lower()], digest)
    return files


POLICY_NAMESPACE = "{http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions}"


def policy_setting(folder):
    """The registry key and value that the shipped policy template's MasterPassword policy
    writes, after checking that each language file names every text the template refers to."""
    template = ElementTree.parse(os.path.join(folder, "chengling.admx")).getroot()
    referred = set(re.findall(r"\$\((string|presentation)\.([A-Za-z0-9_]+)\)",
                              ElementTree.tostring(template, encoding="unicode")))
    for language in ("zh-CN", "en-US"):
        texts = ElementTree.parse(os.path.join(folder, language, "chengling.adml")).getroot()
        named = {("string", e.get("id")) for e in texts.iter(POLICY_NAMESPACE + "string")}
        named |= {("presentation", e.get("id"))
                  for e in texts.iter(POLICY_NAMESPACE + "presentation")}
        assert referred <= named, f"{language} lacks {referred - named}"
    policy = next(p for p in template.iter(POLICY_NAMESPACE + "policy")
                  if p.get("name") == "MasterPassword")
    text = next(policy.iter(POLICY_NAMESPACE + "text"))
    return policy.get("key"), text.get("valueName")


def master_digest(password, iterations=1000, salt=b"sixteen byte slt"):
    """A MasterPassword value, made as chengling-settings master-digest makes one."""
    derived = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations, dklen=32)
    return "pbkdf2-sha256${}${}${}".format(iterations, base64.b64encode(salt).decode(),
                                           base64.b64encode(derived).decode())


class ProgramOnScreen:
    """What the tests do with the installed program; setUp installs it with `PROPERTIES`."""
    PROPERTIES = ()

    def setUp(self):
        self.desktop = WineDesktop(properties=self.PROPERTIES).__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def tool(self, *args, password):
        return self.desktop.wine(FOLDER + "\\chengling-settings.exe", *args,
                                 input=(password + "\n").encode(CODE_PAGE))

    def start_program(self):
        """Starts the program from its Start-menu entry, as a teacher does."""
        self.desktop.start_through(self.desktop.shortcuts(START_MENUS)[0])
        window = wait_for(lambda: self.desktop.clients_named(TITLE), timeout=60,
                          what="the main window")[0][0]
        time.sleep(0.5)
        return window

    def open_login(self, main):
        x, y, _, _ = self.desktop.geometry(main)
        self.desktop.click(x + SETTINGS_ENTRY[0], y + SETTINGS_ENTRY[1])
        wait_for(lambda: self.desktop.iconic(main), timeout=5, what="the main window iconic")
        return wait_for(lambda: self.desktop.clients_named(LOGIN), timeout=10,
                        what="the login window")[0][0]

    def enter_password(self, password):
        """Types into whatever window Windows gave the keyboard, with no click first: the login
        must have been activated as it showed. (Wine 8 leaves the X input focus to the window
        manager, which moves it only on a click, so keys typed through the X server are no
        proof.)"""
        self.desktop.type_unicode(password + "\n")

    def boxes_named(self, title):
        """Message boxes only: the hardware settings window (312 wide) shares their title."""
        return [c[0] for c in self.desktop.clients_named(title) if c[3] != 312]

    def settings_windows(self):
        """The hardware settings window, not the boxes that share its title."""
        return [c[0] for c in self.desktop.clients_named(SETTINGS) if c[3] == 312]

    def answer_box(self, title):
        # Wine can give the box the keyboard later than the window manager's activation returns
        # (seen once, in the first prefix on a freshly set-up machine): the key is lost and the
        # box stays open, so it is activated and answered again.
        answer_box(self.desktop, lambda: self.boxes_named(title), title, attempts=3)

    def kill(self):
        self.desktop.end_program()
        wait_for(lambda: not self.desktop.clients_named(TITLE), timeout=10,
                 what="the program to go")

    def installed_files(self):
        folder = self.desktop.unix_path(FOLDER)
        return sorted(os.path.relpath(os.path.join(root, name), folder)
                      for root, _, names in os.walk(folder) for name in names)


class InstalledProgram(ProgramOnScreen, unittest.TestCase):
    def test_package_lays_out_the_folder_shortcuts_and_one_apps_entry(self):
        files = self.installed_files()
        for name in ("chengling.exe", "chengling-settings.exe", "Qt6Core.dll", "Qt6Gui.dll",
                     "Qt6Widgets.dll", "libstdc++-6.dll", "platforms/qwindows.dll",
                     "policy/chengling.admx", "policy/zh-CN/chengling.adml",
                     "policy/en-US/chengling.adml", "licenses/NOTICE.txt",
                     "licenses/LGPL-3.txt"):
            self.assertIn(name, files)
        # Signed programs keep their signatures through the package.
        for program in ("chengling.exe", "chengling-settings.exe") if SIGNING_CHAIN else ():
            installed = os.path.join(self.desktop.unix_path(FOLDER), program)
            subprocess.run(["osslsigncode", "verify", "-CAfile", SIGNING_CHAIN, "-in", installed],
                           check=True, stdout=subprocess.DEVNULL)
        self.assertEqual(os.listdir(self.desktop.unix_path(FOLDER + "\\sys")), [])
        # Shipped without debugging sections, which would make the folder several times larger.
        for name in files:
            if name.endswith((".dll", ".exe")):
                with open(os.path.join(self.desktop.unix_path(FOLDER), name), "rb") as binary:
                    self.assertFalse(b".debug_info" in binary.read(), f"{name} has them")
        for folders in (START_MENUS, DESKTOPS):
            self.assertEqual(len(self.desktop.shortcuts(folders)), 1, folders)

        entries = apps_entries(self.desktop)
        self.assertEqual(len(entries), 1, entries)
        entry = entries[0]
        self.assertEqual(entry["DisplayVersion"], VERSION)
        self.assertEqual(entry["Publisher"], "Chengling")
        self.assertEqual(entry["InstallLocation"], FOLDER + "\\")
        # Apps shows the icon the installer keeps with the product's registration.
        products = reg_export(self.desktop, "HKLM\\Software\\Classes\\Installer\\Products") or {}
        [icon] = [values["ProductIcon"] for values in products.values()
                  if values.get("ProductName") == TITLE]
        self.assertTrue(os.path.isfile(self.desktop.unix_path(icon)), icon)

    def test_shortcuts_start_the_program(self):
        for folders in (START_MENUS, DESKTOPS):
            with self.subTest(folders[0]):
                self.desktop.start_through(self.desktop.shortcuts(folders)[0])
                wait_for(lambda: self.desktop.clients_named(TITLE), timeout=60,
                         what="the main window")
                self.kill()

    def test_removal_keeps_only_the_settings_file_of_the_teacher(self):
        self.tool("create", FOLDER + "\\sys\\vorn09", password="123456")
        with open(self.desktop.settings_file(), "rb") as file:
            settings = file.read()
        self.desktop.msiexec("/x", PACKAGE)
        self.assertEqual(self.installed_files(), [os.path.join("sys", "vorn09")])
        with open(self.desktop.settings_file(), "rb") as file:
            self.assertEqual(file.read(), settings)
        for folders in (START_MENUS, DESKTOPS):
            self.assertEqual(self.desktop.shortcuts(folders), [], folders)
        self.assertEqual(apps_entries(self.desktop), [])

    def test_rebuild_and_upgrade_keep_the_settings_and_one_apps_entry_and_replace_libraries(self):
        self.tool("create", FOLDER + "\\sys\\vorn09", password="123456")
        with open(self.desktop.settings_file(), "rb") as file:
            settings = file.read()
        # Another build of the same version: Windows refuses another package of an installed
        # product (1638) and repairs with the same one; Wine's installer reinstalls. Neither
        # may add a second entry.
        for package in (REBUILT_PACKAGE, PACKAGE):
            with self.subTest(package):
                self.desktop.msiexec("/i", package, check=False)
                self.assertEqual([e["DisplayVersion"] for e in apps_entries(self.desktop)],
                                 [VERSION])
        # The later package carries a library with the version it had and other bytes (a Qt
        # rebuilt with a security fix): the upgrade must put those bytes in its place.
        earlier, later = package_files(PACKAGE), package_files(NEXT_PACKAGE)
        changed = {path: digest for path, (version, digest) in later.items()
                   if version and earlier.get(path, ("", ""))[0] == version
                   and earlier[path][1] != digest}
        self.assertTrue(changed, "the later package changes no library but by its version")
        self.desktop.msiexec("/i", NEXT_PACKAGE)
        entries = apps_entries(self.desktop)
        self.assertEqual([entry["DisplayVersion"] for entry in entries], [NEXT_VERSION])
        for path, digest in changed.items():
            with open(os.path.join(self.desktop.unix_path(FOLDER), path), "rb") as file:
                self.assertEqual(hashlib.sha256(file.read()).hexdigest(), digest,
                                 f"{path} kept the earlier package's bytes")
        with open(self.desktop.settings_file(), "rb") as file:
            self.assertEqual(file.read(), settings)
        self.start_program()
        self.kill()

        self.desktop.msiexec("/x", NEXT_PACKAGE)
        self.assertEqual(self.installed_files(), [os.path.join("sys", "vorn09")])
        self.assertEqual(apps_entries(self.desktop), [])

    def test_digest_set_by_hand_survives_upgrade_and_removal_and_windows_81_is_refused(self):
        digest = master_digest("set-by-hand")
        self.desktop.wine("reg", "add", MACHINE_SETTINGS_KEY, "/v", "MasterPassword", "/d",
                          digest, "/f")
        self.desktop.msiexec("/i", NEXT_PACKAGE)
        self.assertEqual(reg_values(self.desktop, MACHINE_SETTINGS_KEY)["MasterPassword"], digest)
        self.desktop.msiexec("/x", NEXT_PACKAGE)
        self.assertEqual(reg_values(self.desktop, MACHINE_SETTINGS_KEY)["MasterPassword"], digest)

        self.desktop.windows_version("win81")
        refused = self.desktop.msiexec("/i", PACKAGE, check=False)
        self.assertNotEqual(refused.returncode, 0)
        self.assertEqual(apps_entries(self.desktop), [])

    def test_older_package_refuses_to_replace_a_newer_one(self):
        # (Removed first: after an upgrade Wine's installer forgets the newer package's upgrade
        # code, which Windows keeps.)
        self.desktop.msiexec("/x", PACKAGE)
        self.desktop.msiexec("/i", NEXT_PACKAGE)
        refused = self.desktop.msiexec("/i", PACKAGE, check=False)
        self.assertNotEqual(refused.returncode, 0)
        self.assertEqual([entry["DisplayVersion"] for entry in apps_entries(self.desktop)],
                         [NEXT_VERSION])
        self.start_program()
        self.kill()
        # What the refusal says (Wine's installer shows and logs no launch condition's message).
        [message] = [message for condition, message in package_table(PACKAGE, "LaunchCondition")
                     if "WIX_DOWNGRADE_DETECTED" in condition]
        self.assertTrue(message.startswith("已安装更高版本的澄翎互动教学反馈系统。"), message)

    def test_main_window_second_copy_and_a_killed_copy(self):
        window = self.start_program()
        x, y, width, height = self.desktop.geometry(window)
        self.assertEqual((width, height), (510, 367))
        self.assertEqual((x, y), ((1024 - 510) // 2, (768 - 367) // 2))
        self.assertIn("0, 0, 0, 0", self.desktop.prop(window, "_NET_FRAME_EXTENTS"))
        self.assertNotIn("SKIP_TASKBAR", self.desktop.prop(window, "_NET_WM_STATE"))

        second = self.desktop.start()
        box = wait_for(lambda: [c for c in self.desktop.clients_named(TITLE) if c[0] != window],
                       timeout=60, what="the second copy's message")[0]
        self.assertLess((box[3], box[4]), (510, 367), "the second copy showed a main window")
        self.desktop.xdotool("windowactivate", "--sync", box[0])
        self.desktop.key("Return")
        self.assertEqual(second.wait(30), 0)
        self.assertEqual(self.desktop.geometry(window), (x, y, width, height))
        self.assertIn(window, [client[0] for client in self.desktop.clients_named(TITLE)])

        self.kill()
        window = self.start_program()
        self.assertEqual(self.desktop.geometry(window)[2:], (510, 367))

    def test_logo_starts_the_browser_command_line_and_the_notice_stays_off_the_taskbar(self):
        window = self.start_program()
        x, y, _, _ = self.desktop.geometry(window)
        self.desktop.click(x + 60, y + 130)
        lines = wait_for(self.desktop.browser_lines, timeout=20, what="the browser to start")
        # The program hands CreateProcess the line as written (tests/gui checks it); Wine hands
        # the started program its path quoted once it has searched for it.
        self.assertEqual(lines, [f'"{BROWSER}" {PRODUCT_PAGE}'])

        self.desktop.click(x + 407 + 44, y + 213 + 45)  # 设置查询 shows the notice at once
        notice = wait_for(lambda: self.desktop.clients_named(NOTICE), timeout=10,
                          what="the notice")[0]
        self.assertEqual((notice[3], notice[4]), (312, 191))
        self.assertIn("SKIP_TASKBAR", self.desktop.prop(notice[0], "_NET_WM_STATE"))

    def test_settings_road_with_the_stored_and_the_master_passwords(self):
        self.tool("create", FOLDER + "\\sys\\vorn09", password=CHINESE_PASSWORD)
        check = self.tool("check", FOLDER + "\\sys\\vorn09", password="")
        self.assertIn(f"长度为 {len(CHINESE_PASSWORD)} 个字符", check.stdout.decode(CODE_PAGE))
        digest = self.tool("master-digest", password="teacher").stdout.decode(CODE_PAGE).strip()

        cases = [("the default master password", None, "qalmveru"),
                 ("the stored password", None, CHINESE_PASSWORD),
                 ("a master password in the registry", digest, "teacher")]
        for what, setting, password in cases:
            with self.subTest(what):
                if setting is not None:
                    self.desktop.wine("reg", "add", SETTINGS_KEY, "/v", "MasterPassword",
                                      "/d", setting, "/f")
                main = self.start_program()
                try:
                    self.open_login(main)
                    self.enter_password(password)
                    settings = wait_for(self.settings_windows, timeout=20,
                                        what="the hardware settings")[0]
                    wait_for(lambda: not self.desktop.clients_named(LOGIN), timeout=5,
                             what="the login to close")
                    sx, sy, _, _ = self.desktop.geometry(settings)
                    self.desktop.click(sx + 174, sy + 170)  # 确定
                    self.answer_box("硬件设置")
                    wait_for(lambda: not self.desktop.iconic(main), timeout=5,
                             what="the main window restored")
                finally:
                    self.kill()

    def test_default_master_password_is_refused_once_the_registry_sets_another(self):
        self.tool("create", FOLDER + "\\sys\\vorn09", password="123456")
        digest = self.tool("master-digest", password="teacher").stdout.decode(CODE_PAGE).strip()
        self.desktop.wine("reg", "add", SETTINGS_KEY, "/v", "MasterPassword", "/d", digest, "/f")
        main = self.start_program()
        self.open_login(main)
        self.enter_password("qalmveru")
        self.answer_box("登录")
        self.assertFalse(self.settings_windows())

    def test_main_window_matches_the_linux_one_at_100_and_200_percent(self):
        for percent in (100, 200):
            with self.subTest(percent=percent):
                # What the display settings' scale sets: the dots per inch Windows reports.
                for key in ("HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"):
                    self.desktop.wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                                      "/d", str(96 * percent // 100), "/f")
                window = self.start_program()
                x, y, width, height = self.desktop.geometry(window)
                scale = percent // 100
                self.assertEqual((width, height), (510 * scale, 367 * scale))
                # Centred in device-independent pixels.
                self.assertEqual((x, y), ((1024 // scale - 510) // 2 * scale,
                                          (768 // scale - 367) // 2 * scale))
                shot = os.path.join(SCREENSHOTS or self.desktop.folder,
                                    f"windows-{percent}.png")
                self.desktop.run(["import", "-window", str(window), shot])
                # Text drawn by another font engine differs a little; anything blurred, blank
                # or misplaced differs a lot.
                reference = os.path.join(self.desktop.folder, f"reference-{percent}.png")
                self.desktop.run(["convert", REFERENCE, "-filter", "Point", "-resize",
                                  f"{percent}%", reference])
                compared = subprocess.run(["compare", "-metric", "RMSE", shot, reference, "null:"],
                                          capture_output=True, text=True, check=False)
                difference = float(re.search(r"\(([0-9.e-]+)\)", compared.stderr).group(1))
                self.assertLess(difference, 0.1, f"{shot} is not the main window")
                self.kill()


class InstalledWithADigest(ProgramOnScreen, unittest.TestCase):
    """MASTERPASSWORDDIGEST on msiexec's command line: the machine's master password."""
    DIGEST = master_digest("school-master")
    PROPERTIES = ("MASTERPASSWORDDIGEST=" + DIGEST,)

    def login_accepts(self, password):
        """Whether the login of a freshly started program lets the password through."""
        main = self.start_program()
        try:
            self.open_login(main)
            self.enter_password(password)
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                if self.settings_windows():
                    return True
                if self.boxes_named("登录"):
                    self.answer_box("登录")
                    return False
                time.sleep(0.1)
            raise AssertionError("neither the hardware settings nor the refusal showed")
        finally:
            self.kill()

    def machine_digest(self):
        return (reg_values(self.desktop, MACHINE_SETTINGS_KEY) or {}).get("MasterPassword")

    def assert_log_keeps_the_digest_out(self):
        """The verbose log of the last msiexec holds no part of the digest (its salt and hash)."""
        with open(self.desktop.log, "rb") as log:
            text = log.read()
        # A log in single bytes, where the digest's characters would show as they are.
        self.assertIn(b"InstallFinalize", text)
        for part in self.DIGEST.split("$")[2:]:
            self.assertNotIn(part.encode(), text, "the digest is in the installer's log")

    def test_digest_is_written_hidden_honoured_kept_on_upgrade_and_removed_with_the_program(self):
        self.assertEqual(self.machine_digest(), self.DIGEST)
        self.assert_log_keeps_the_digest_out()
        # The machine's digest wins over the teacher's own.
        self.tool("create", FOLDER + "\\sys\\vorn09", password="123456")
        self.desktop.wine("reg", "add", SETTINGS_KEY, "/v", "MasterPassword", "/d",
                          master_digest("teacher"), "/f")
        self.assertTrue(self.login_accepts("school-master"))
        self.assertFalse(self.login_accepts("teacher"))

        # The policy template's value comes before the machine's: enabled with an empty text,
        # it turns the master password off.
        key, name = policy_setting(self.desktop.unix_path(FOLDER + "\\policy"))
        self.desktop.wine("reg", "add", "HKLM\\" + key, "/v", name, "/d", "", "/f")
        self.assertFalse(self.login_accepts("school-master"))

        # An upgrade without the property keeps the digest; removal takes it away.
        self.desktop.msiexec("/i", NEXT_PACKAGE)
        self.assertEqual(self.machine_digest(), self.DIGEST)
        self.assert_log_keeps_the_digest_out()
        self.desktop.msiexec("/x", NEXT_PACKAGE)
        self.assertIsNone(self.machine_digest())
        self.assert_log_keeps_the_digest_out()


if __name__ == "__main__":
    unittest.main()
