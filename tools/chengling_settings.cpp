// chengling-settings: creates and checks the settings file and sets its stored password,
// and makes the digest for the MasterPassword setting. Passwords never come from the
// command line.

#include "platform/core/file_access.h"
#include "platform/core/pastable_command.h"
#include "platform/core/runtime_error.h"
#include "platform/core/vb_text.h"
#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"
#include "tools/administrator.h"
#include "tools/check_master.h"
#include "tools/password_prompt.h"
#include "tools/storage_steps.h"
#include "tools/storage_wait.h"
#include "tools/terminal_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

// Far larger than any settings file: a larger one is something else, and set-password holds the
// whole file in memory to compare it before writing (a sparse file would be its whole size).
constexpr qint64 kLargestSettingsFile = 16 * 1024 * 1024;

void Print(FILE* stream, const QString& text) {
    std::fputs(ToTerminal(text + u'\n').constData(), stream);
}

QString Shown(const QString& filePath) {
    return QDir::toNativeSeparators(filePath);
}

[[noreturn]] void Refuse(const QString& message) {
    throw platform::RuntimeError(message);
}

// Tab moves the focus away from the login's box and other control characters cannot be typed
// at all: a stored password that holds one can never be entered.
bool Typable(const QString& password) {
    return std::none_of(password.begin(), password.end(), [](QChar character) {
        return character.category() == QChar::Other_Control;
    });
}

void RequireTypable(const QString& password) {
    if (!Typable(password)) {
        Refuse(QStringLiteral(
            "密码不能含有 Tab 或其他控制字符：登录框里无法输入它们，未做任何更改。"));
    }
}

// What to do next when the cause may be gone on another try; nothing otherwise.
QString RetryAdvice(platform::FileCause cause) {
    switch (cause) {
        case platform::FileCause::InUse:
            return QStringLiteral("请关闭正在使用该文件的程序，然后再试一次。");
        case platform::FileCause::NoAnswer:
        case platform::FileCause::MayPass:
            return QStringLiteral("请稍后再试一次。");
        default:
            return {};
    }
}

// On a terminal the password is asked twice, so that a typing slip is not stored unseen.
QString AskPassword(const QString& prompt) {
    const QString password = FromTerminal(ReadPasswordLine(prompt));
    if (StdinIsTerminal() &&
        FromTerminal(ReadPasswordLine(QStringLiteral("请再输入一次："))) != password) {
        Refuse(QStringLiteral("两次输入的密码不一致，未做任何更改。"));
    }
    RequireTypable(password);
    return password;
}

// What the tool says when the storage gives no answer to a step that changes nothing.
QString NoAnswerToRead(const QString& shown) {
    return QStringLiteral("%1：%2，未做任何更改。请检查存储设备或网络连接，然后再试一次。")
        .arg(shown, platform::NoAnswerWords(int(kToolStorageDeadline.count())));
}

// How the administrator's tool walks to a file: through no link another account may have put on
// the way.
platform::FolderWalk Walk() {
    return RunsAsAdministrator() ? platform::FolderWalk::OwnLinksOnly
                                 : platform::FolderWalk::Follow;
}

QString LinkOnTheWayRefusal(const QString& shown, const QString& link) {
    return QStringLiteral(
               "%1 的路径经过链接 %2，而它所在的文件夹其他用户也能改动。为免被引到"
               "别的文件，以管理员身份运行时本工具不经这样的链接读取或更改设置文件，"
               "未做任何更改。请给出不经这种链接的路径。")
        .arg(shown, Shown(link));
}

// `outcome` says what was not done.
QString FolderChangedRefusal(const QString& shown, const QString& outcome) {
    return QStringLiteral(
               "%1 所在的文件夹（或路径上的某个文件夹）在输入密码期间被换成了别的，"
               "为免改到别的文件，%2。请检查该路径，然后再运行一次。")
        .arg(shown, outcome);
}

QString LinkRefusal(const QString& shown) {
    return QStringLiteral(
               "%1 是一个链接（符号链接或重解析点）。为免被引到别的文件，本工具不经"
               "链接更改设置文件，以管理员身份运行时也不经链接读取，未做任何更改。"
               "请给出设置文件本身的路径。")
        .arg(shown);
}

// The whole settings file, if it is one that set-password may rewrite in place of itself.
platform::FileRead ReadForRewrite(const QString& filePath) {
    using platform::FileProblem;
    const QString shown = Shown(filePath);
    platform::FileRead read =
        ReadOnStorage(filePath, kLargestSettingsFile, true, true, Walk(), NoAnswerToRead(shown));
    if (read.link)
        Refuse(LinkRefusal(shown));
    if (!read.linkOnTheWay.isEmpty())
        Refuse(LinkOnTheWayRefusal(shown, read.linkOnTheWay));
    switch (read.problem) {
        case FileProblem::None:
            break;
        case FileProblem::FolderMissing:
        case FileProblem::Missing:
            Refuse(QStringLiteral("%1 不存在。要创建设置文件请用 create。").arg(shown));
        case FileProblem::Folder:
        case FileProblem::NotRegular:
            Refuse(QStringLiteral("%1 不是普通文件（而是文件夹、管道或设备），未做任何更改。")
                       .arg(shown));
        case FileProblem::TooLarge:
            Refuse(QStringLiteral("%1 大于 %2 MB，不是设置文件，未做任何更改。")
                       .arg(shown)
                       .arg(kLargestSettingsFile / (1024 * 1024)));
        case FileProblem::NoPermission:
            Refuse(QStringLiteral("没有读取 %1 的权限，未做任何更改。").arg(shown));
        case FileProblem::OpenFailed:
        case FileProblem::ReadFailed:
            Refuse(QStringLiteral("无法读取 %1：%2。未做任何更改。%3")
                       .arg(shown, CauseWords(read.failure), RetryAdvice(read.failure.cause)));
    }
    if (const QString owner = OtherOwner(filePath, read.facts); !owner.isEmpty()) {
        Refuse(QStringLiteral("%1 属于用户 %2。以管理员身份运行时，本工具只更改系统或自己的文件"
                              "（别人的文件也可能被换成了别的文件），未做任何更改。%3")
                   .arg(shown, owner,
                        RunAsOwnerAdvice(owner, QStringLiteral("set-password"),
                                         QFileInfo(filePath).absoluteFilePath())));
    }
    // Where another account may add names, a second name may be theirs for a file of root's
    // elsewhere (hard links to files of others are allowed where fs.protected_hardlinks is 0).
    if (RunsAsAdministrator() && read.facts.names > 1 && read.facts.folderShared) {
        Refuse(
            QStringLiteral("%1 还有别的名字（硬链接），而它所在的文件夹其他用户也能写入：它可能是"
                           "别处某个文件的另一个名字。以管理员身份运行时本工具不更改这样的文件，"
                           "未做任何更改。")
                .arg(shown));
    }
    if (read.bytes.size() < SettingsRecord::Size) {
        Refuse(QStringLiteral("%1 的记录 1 不完整（只有 %2 字节，共需 %3 字节），未做任何更改。")
                   .arg(shown)
                   .arg(read.bytes.size())
                   .arg(SettingsRecord::Size));
    }
    // Every settings file, one made by create too, holds a password that decodes: a file whose
    // does not is another file (a program, a file of zeros) and is left alone.
    try {
        DecodeStoredPassword(ParseSettingsRecord(read.bytes), 0);
    } catch (const platform::RuntimeError&) {
        Refuse(QStringLiteral("%1 中存储的密码无法解码，它不是设置文件（或已损坏），未做任何更改。"
                              "要新建设置文件，请把它移走后用 create。")
                   .arg(shown));
    }
    if (!read.facts.writable && read.failure.cause == platform::FileCause::ReadOnly) {
        Refuse(
            QStringLiteral("无法更改 %1：%2，未做任何更改。").arg(shown, CauseWords(read.failure)));
    }
    if (!read.facts.writable) {
        Refuse(QStringLiteral("%1 是只读文件，未做任何更改。").arg(shown));
    }
    return read;
}

// The folder the new file goes into, looked at before the password is asked: the file is made in
// that folder alone.
platform::NameLook LookBeforeCreate(const QString& filePath) {
    using Result = platform::NameLook::Result;
    const QString shown = Shown(filePath);
    const platform::NameLook look = LookOnStorage(filePath, Walk(), NoAnswerToRead(shown));
    if (!look.linkOnTheWay.isEmpty())
        Refuse(LinkOnTheWayRefusal(shown, look.linkOnTheWay));
    switch (look.result) {
        case Result::Free:
            break;
        case Result::Taken:
            // What a create killed on its way leaves where files cannot be made without a name.
            if (look.emptyOwnFile)
                break;
            Refuse(QStringLiteral("%1 已经存在，未做任何更改。要更换密码请用 set-password。")
                       .arg(shown));
        case Result::FolderMissing:
            Refuse(QStringLiteral("%1 所在的文件夹不存在，未做任何更改。").arg(shown));
        case Result::Failed:
            Refuse(QStringLiteral("无法查看 %1：%2。未做任何更改。%3")
                       .arg(shown, CauseWords(look.failure), RetryAdvice(look.failure.cause)));
    }
    return look;
}

int Create(const QString& filePath) {
    const QString shown = Shown(filePath);
    const platform::NameLook look = LookBeforeCreate(filePath);
    const auto codes = EncodePassword(AskPassword(QStringLiteral("新设置文件的密码：")));
    if (look.emptyOwnFile) {
        if (!RemoveEmptyOnStorage(filePath, Walk(), look.folder, NoAnswerToRead(shown))) {
            Refuse(
                QStringLiteral("%1 在输入密码期间变了，为免覆盖它，没有创建设置文件。").arg(shown));
        }
        Print(stdout,
              QStringLiteral("%1 是一个空文件（中断的 create 留下的），已删除它。").arg(shown));
    }
    // Whatever took the name while the password was typed (a file, a link planted by another
    // user) stays as it is.
    const platform::FileWrite written = CreateOnStorage(
        filePath, Walk(), look.folder, NewSettingsFileBytes(codes),
        QStringLiteral("%1：%2。设置文件可能稍后才出现，也可能不完整：存储设备恢复后请用 check "
                       "检查它。")
            .arg(shown, platform::NoAnswerWords(int(kToolStorageDeadline.count()))));
    switch (written.result) {
        case platform::FileWrite::Result::Done:
            break;
        case platform::FileWrite::Result::Exists:
            Refuse(QStringLiteral("%1 在输入密码期间出现了（文件或链接），为免覆盖它，"
                                  "没有创建设置文件。")
                       .arg(shown));
        case platform::FileWrite::Result::Replaced:
            Refuse(QStringLiteral("%1 在创建期间被其他用户的文件替换了，现在的文件不是本工具写的，"
                                  "其中的密码不可信。所在文件夹人人可写：请先收紧它的权限，"
                                  "再删除该文件并重新创建。")
                       .arg(shown));
        case platform::FileWrite::Result::FolderChanged:
            Refuse(FolderChangedRefusal(shown, QStringLiteral("没有创建设置文件")));
        case platform::FileWrite::Result::Unconfirmed:
            Refuse(QStringLiteral("已写好 %1，但随后无法确认这个名字指向它：%2。请用 check "
                                  "检查它。")
                       .arg(shown, CauseWords(written.failure)));
        default:
            Refuse(QStringLiteral("无法创建 %1：%2。没有创建任何文件。%3")
                       .arg(Shown(filePath), CauseWords(written.failure),
                            RetryAdvice(written.failure.cause)));
    }
    Print(stdout, QStringLiteral("已创建设置文件 %1。").arg(shown));
    if (written.closed) {
        Print(stdout,
              QStringLiteral("注意：新文件只有它的所有者能读取（创建时的 umask，例如 077），"
                             "教师的帐户读不到它，程序就只接受主密码。要让其他用户读取它，"
                             "请运行：%1")
                  .arg(platform::PastableCommand({QStringLiteral("chmod"), QStringLiteral("a+r"),
                                                  QFileInfo(filePath).absoluteFilePath()})));
    }
    if (platform::FolderOpenToAll(QFileInfo(filePath).absolutePath())) {
        Print(stdout,
              QStringLiteral("注意：所在的文件夹人人可写且没有粘滞位（或是 FAT/exFAT 这类"
                             "没有权限的文件系统），任何用户都能替换设置文件和其中的密码。"));
    }
    return Success;
}

// The password is asked before the file is read, and its 64 bytes are written in place at once
// after, so that what the teaching system saves while the teacher types is kept, and so is the
// file itself for a program that holds it open. The file and its folder must be the ones looked
// at before the prompt: nothing renamed meanwhile sends the change elsewhere.
int SetPassword(const QString& filePath) {
    const platform::FileFacts checked = ReadForRewrite(filePath).facts;
    const auto codes = EncodePassword(AskPassword(QStringLiteral("新密码：")));
    const QString shown = Shown(filePath);
    const platform::FileRead read = ReadForRewrite(filePath);
    if (read.facts.folderDevice != checked.folderDevice ||
        read.facts.folderInode != checked.folderInode) {
        Refuse(FolderChangedRefusal(shown, QStringLiteral("未做任何更改")));
    }
    if (read.facts.device != checked.device || read.facts.inode != checked.inode) {
        Refuse(QStringLiteral("%1 在输入密码期间被换成了另一个文件，为免改到别的文件，未做任何"
                              "更改。请再运行一次。")
                   .arg(shown));
    }
    const platform::FileWrite written = WriteInPlaceOnStorage(
        filePath, Walk(), read.facts, read.bytes, SettingsRecord::PasswordCodes0Offset,
        PasswordCodes0Bytes(codes),
        QStringLiteral("%1：%2。存储的密码可能已经更改，也可能没有：存储设备恢复后请用 check "
                       "检查，或再运行一次 set-password。")
            .arg(shown, platform::NoAnswerWords(int(kToolStorageDeadline.count()))));
    switch (written.result) {
        case platform::FileWrite::Result::Done:
            break;
        case platform::FileWrite::Result::FolderChanged:
            Refuse(FolderChangedRefusal(shown, QStringLiteral("未做任何更改")));
        case platform::FileWrite::Result::ChangedThere:
            Refuse(QStringLiteral("%1 中存储的密码刚刚被另行更改了（例如同时运行的另一个 "
                                  "set-password），为免覆盖它，未做任何更改。请用 check 检查；"
                                  "仍要设为你输入的密码，请再运行一次。")
                       .arg(shown));
        case platform::FileWrite::Result::Exists:
        case platform::FileWrite::Result::Replaced:
        case platform::FileWrite::Result::Changed:
            Refuse(QStringLiteral("%1 在读取之后被其他程序改动了，为免覆盖这些改动，未做任何更改。"
                                  "请再运行一次。")
                       .arg(shown));
        case platform::FileWrite::Result::Failed:
        case platform::FileWrite::Result::Unconfirmed:
            Refuse(
                QStringLiteral("无法写入 %1：%2。未做任何更改。%3")
                    .arg(shown, CauseWords(written.failure), RetryAdvice(written.failure.cause)));
        case platform::FileWrite::Result::PartlyWritten:
            Refuse(QStringLiteral("写入 %1 时出错：%2。存储的密码可能只改了一部分，"
                                  "请再运行一次 set-password。")
                       .arg(shown, CauseWords(written.failure)));
    }
    Print(stdout, QStringLiteral("已更改 %1 中存储的密码。").arg(Shown(filePath)));
    return Success;
}

// Run by an administrator, check does not follow a link either: what another user points it at
// is none of theirs to read.
int Check(const QString& filePath) {
    const bool administrator = RunsAsAdministrator();
    const QString shown = Shown(filePath);
    const platform::FileRead read = ReadOnStorage(filePath, SettingsRecord::Size, false,
                                                  administrator, Walk(), NoAnswerToRead(shown));
    if (read.link)
        Refuse(LinkRefusal(shown));
    if (!read.linkOnTheWay.isEmpty())
        Refuse(LinkOnTheWayRefusal(shown, read.linkOnTheWay));
    const SettingsRecord record = SettingsRecordFromRead(filePath, read);
    QString password;
    try {
        password = platform::Trim(DecodeStoredPassword(record, 0));
    } catch (const platform::RuntimeError& error) {
        Refuse(QStringLiteral("%1：记录 1 完整，但存储的密码无法解码（%2），它不是设置文件或已"
                              "损坏，程序只接受主密码。请把它移走，再用 create 创建新的设置文件。")
                   .arg(shown, error.message()));
    }
    if (!Typable(password)) {
        Refuse(QStringLiteral("%1：记录 1 完整，存储的密码可以解码，但含有 Tab、零字符或其他"
                              "控制字符，登录框里无法输入，只有万能密码能打开硬件设置。"
                              "请用 set-password 重新设置密码。")
                   .arg(shown));
    }
    Print(stdout, QStringLiteral("%1：记录 1 完整，存储的密码可以解码，长度为 %2 个字符。")
                      .arg(shown)
                      .arg(password.size()));
    if (password.isEmpty()) {
        Print(stdout, QStringLiteral("注意：存储的密码为空，不输入任何内容即可通过。"));
    }
    return Success;
}

int MasterDigest() {
    const QString password = AskPassword(QStringLiteral("主密码："));
    if (password.isEmpty()) {
        throw platform::RuntimeError(
            QStringLiteral("主密码不能为空。要停用主密码，请把 MasterPassword 设为空值。"));
    }
    Print(stdout, MakeMasterDigest(password));
    return Success;
}

int ShowUsage() {
    Print(stderr,
          QStringLiteral("用法：\n"
                         "  chengling-settings create 文件         创建只含一条记录的新设置文件\n"
                         "  chengling-settings set-password 文件   更改记录 1 中存储的密码\n"
                         "  chengling-settings check 文件          检查记录 1 和存储的密码\n"
                         "  chengling-settings master-digest       生成 MasterPassword 设置的值\n"
                         "  chengling-settings check-master        查看程序读到的主密码设置\n"
                         "密码从终端输入（不回显），或从标准输入读取一行。"));
    return Usage;
}

int Run(const QStringList& arguments, char* argv[]) {
    if (arguments.size() == 2 && arguments[1] == u"master-digest") {
        return MasterDigest();
    }
    if (arguments.size() == 2 && arguments[1] == u"check-master")
        return CheckMaster();
    if (arguments.size() != 3) {
        return ShowUsage();
    }
    const QString& command = arguments[1];
    const QString filePath = GivenFileName(argv[2], arguments[2]);
    if (command == u"create") {
        return Create(filePath);
    }
    if (command == u"set-password") {
        return SetPassword(filePath);
    }
    if (command == u"check") {
        return Check(filePath);
    }
    return ShowUsage();
}

}  // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    try {
        return Run(QCoreApplication::arguments(), argv);
    } catch (const platform::RuntimeError& error) {
        Print(stderr, error.message());
        return Failed;
    }
}
