// The settings-file tool on Windows, run by an administrator (an elevated process; every process
// under Wine is one).

#include "../support/runs_under_wine.h"
#include "settings_tool_run.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <aclapi.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

namespace {

bool Elevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = sizeof elevation;
    const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, size, &size) &&
                          elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

// The mount-point form of the reparse data (ntifs.h, which mingw-w64 keeps to its driver kit).
struct MountPoint {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};

// Makes `link` a junction to the folder `target`, as any user may; false where the file system
// takes no reparse points (Wine's).
bool MakeJunction(const QString& link, const QString& target) {
    const std::wstring native = QDir::toNativeSeparators(link).toStdWString();
    if (!CreateDirectoryW(native.c_str(), nullptr))
        return false;
    const HANDLE folder =
        CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring print = QDir::toNativeSeparators(target).toStdWString();
    const std::wstring substitute = L"\\??\\" + print;
    const WORD substituteBytes = WORD(substitute.size() * sizeof(wchar_t));
    const WORD printBytes = WORD(print.size() * sizeof(wchar_t));
    // Both names, each ending in a zero character.
    const WORD names = WORD(substituteBytes + printBytes + 2 * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(MountPoint) + names, '\0');
    MountPoint header{IO_REPARSE_TAG_MOUNT_POINT,
                      WORD(names + 4 * sizeof(WORD)),
                      0,
                      0,
                      substituteBytes,
                      WORD(substituteBytes + sizeof(wchar_t)),
                      printBytes};
    std::memcpy(buffer.data(), &header, sizeof header);
    std::memcpy(buffer.data() + sizeof header, substitute.data(), substituteBytes);
    std::memcpy(buffer.data() + sizeof header + header.printOffset, print.data(), printBytes);
    DWORD returned = 0;
    const bool made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                      DWORD(buffer.size()), nullptr, 0, &returned, nullptr);
    CloseHandle(folder);
    if (!made)
        RemoveDirectoryW(native.c_str());
    return made;
}

// The Unix name of a Windows path under Wine.
QString UnixName(const QString& path) {
    using Convert = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* converted =
        convert ? convert(QDir::toNativeSeparators(path).toStdWString().c_str()) : nullptr;
    if (!converted)
        return {};
    const QString name = QString::fromUtf8(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return name;
}

// Starts the Unix program `line` names as Wine starts one, without a process to wait for, and
// waits until `link` is a folder (or, with `gone`, is no more).
bool RunUnix(const QString& line, const QString& link, bool gone) {
    std::wstring command = line.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    const std::wstring native = QDir::toNativeSeparators(link).toStdWString();
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); Sleep(20)) {
        const DWORD attributes = GetFileAttributesW(native.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder != gone)
            return true;
    }
    return false;
}

// A junction on Windows; under Wine, which makes none, a Unix symbolic link, which Wine shows as a
// reparse point. Removed when it goes, as QTemporaryDir cannot remove the Unix one.
class FolderLink {
  public:
    FolderLink(const QString& link, const QString& target) : link_(link) {
        made_ = MakeJunction(link, target);
        if (!made_ && RunsUnderWine()) {
            unix_ = RunUnix(QStringLiteral("Z:\\bin\\ln -s \"%1\" \"%2\"")
                                .arg(UnixName(target), UnixName(link)),
                            link, false);
            made_ = unix_;
        }
    }
    ~FolderLink() {
        if (unix_)
            RunUnix(QStringLiteral("Z:\\bin\\rm \"%1\"").arg(UnixName(link_)), link_, true);
        else if (made_)
            RemoveDirectoryW(QDir::toNativeSeparators(link_).toStdWString().c_str());
    }
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    bool made() const { return made_; }

  private:
    QString link_;
    bool made_ = false;
    bool unix_ = false;
};

// Lets every account add files to `folder` (under Wine: its Unix mode lets others write).
bool OpenToAll(const QString& folder) {
    const std::wstring native = QDir::toNativeSeparators(folder).toStdWString();
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t everyone[] = L"EVERYONE";
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = everyone;
    PACL wider = nullptr;
    const bool done = SetEntriesInAclW(1, &access, list, &wider) == ERROR_SUCCESS &&
                      SetNamedSecurityInfoW(const_cast<wchar_t*>(native.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION, nullptr, nullptr, wider,
                                            nullptr) == ERROR_SUCCESS;
    LocalFree(wider);
    LocalFree(descriptor);
    return done;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace

class TestSettingsToolWin : public QObject {
    Q_OBJECT

  private slots:
    void administratorRefusesALinkOnTheWay_data();
    void administratorRefusesALinkOnTheWay();
    void secondNameOfAFile_data();
    void secondNameOfAFile();
};

void TestSettingsToolWin::administratorRefusesALinkOnTheWay_data() {
    QTest::addColumn<QString>("command");

    QTest::newRow("set-password") << "set-password";
    QTest::newRow("check") << "check";
    QTest::newRow("create") << "create";
}

// A teacher who may change the program's sys\ folder puts a junction in it to a folder of the
// administrator's and asks for the password to be set through it: the elevated tool follows no
// reparse point on the way, and changes nothing where it leads.
void TestSettingsToolWin::administratorRefusesALinkOnTheWay() {
    QFETCH(QString, command);
    if (!Elevated())
        QSKIP("the tool follows links on the way when it is not run elevated");

    QTemporaryDir school;
    QVERIFY(school.isValid());
    const QString administrators = school.filePath(QStringLiteral("administrators"));
    QVERIFY(QDir().mkpath(administrators));
    const QByteArray theirs = NoisySettings(2 * SettingsRecord::Size);
    if (command != u"create")
        WriteFile(administrators + QStringLiteral("/vorn09"), theirs);
    QVERIFY(QDir().mkpath(school.filePath(QStringLiteral("sys"))));
    const QString link = school.filePath(QStringLiteral("sys/classroom"));
    const FolderLink folderLink(link, administrators);
    if (!folderLink.made())
        QFAIL("no junction or link could be made");
    const QStringList before = Entries(administrators);

    const Run run = RunTool({command, link + QStringLiteral("/vorn09")}, "abc123\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("的路径经过链接")) &&
                 run.err.contains(QStringLiteral("未做任何更改")),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(Entries(administrators), before);
    if (command != u"create")
        QCOMPARE(Contents(administrators + QStringLiteral("/vorn09")), theirs);
}

void TestSettingsToolWin::secondNameOfAFile_data() {
    QTest::addColumn<bool>("openToAll");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("in a folder everyone may add files to") << true << 1;
    QTest::newRow("in a folder only the administrator may change") << false << 0;
}

// A teacher who may add files to sys\ gives the administrator's own settings file a second name
// there and asks for the password to be set: the elevated tool changes no file with another name
// in such a folder. In a folder nobody else may change, a second name is the administrator's own.
void TestSettingsToolWin::secondNameOfAFile() {
    QFETCH(bool, openToAll);
    QFETCH(int, exitCode);
    if (!Elevated())
        QSKIP("the tool looks at other names only when it is run elevated");

    QTemporaryDir school;
    QVERIFY(school.isValid());
    const QString administrators = school.filePath(QStringLiteral("administrators/vorn09"));
    QVERIFY(QDir().mkpath(QFileInfo(administrators).path()));
    const QByteArray theirs = NoisySettings(SettingsRecord::Size);
    WriteFile(administrators, theirs);
    const QString sys = school.filePath(QStringLiteral("sys"));
    QVERIFY(QDir().mkpath(sys));
    if (openToAll)
        QVERIFY(OpenToAll(sys));
    const QString vorn09 = sys + QStringLiteral("/vorn09");
    QVERIFY(CreateHardLinkW(QDir::toNativeSeparators(vorn09).toStdWString().c_str(),
                            QDir::toNativeSeparators(administrators).toStdWString().c_str(),
                            nullptr));

    const Run run = RunTool({QStringLiteral("set-password"), vorn09}, "abc123\n");
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    if (exitCode == 0) {
        QCOMPARE(DecodedPassword(administrators), QStringLiteral("abc123"));
    } else {
        QVERIFY2(run.err.contains(QStringLiteral("硬链接")), qPrintable(run.err));
        QCOMPARE(Contents(administrators), theirs);
    }
}

QTEST_GUILESS_MAIN(TestSettingsToolWin)
#include "test_settings_tool_win.moc"
