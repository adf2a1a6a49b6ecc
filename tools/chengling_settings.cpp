// chengling-settings: creates and checks the settings file and sets its stored password,
// and makes the digest for the MasterPassword setting. Passwords never come from the
// command line.

#include "platform/forms/runtime_error.h"
#include "platform/forms/vb_text.h"
#include "platform/os/file_access.h"
#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"
#include "tools/password_prompt.h"
#include "tools/terminal_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

// Far larger than any settings file: a larger one is something else, and rewriting it would
// fill the disk (a sparse file becomes its whole size).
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

// A password the login cannot take would be stored and never typed: Tab moves the focus away
// from the box and other control characters cannot be typed at all.
void RequireTypable(const QString& password) {
    for (const QChar character : password) {
        if (character.category() == QChar::Other_Control) {
            Refuse(QStringLiteral(
                "密码不能含有 Tab 或其他控制字符：登录框里无法输入它们，未做任何更改。"));
        }
    }
    if (password.size() > LongestLoginEntry) {
        Refuse(QStringLiteral("输入的密码太长：登录框最多能容纳 %1 个字符，未做任何更改。")
                   .arg(LongestLoginEntry));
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

// The whole settings file, if it is one that set-password may rewrite in place of itself.
platform::FileRead ReadForRewrite(const QString& filePath) {
    using platform::FileProblem;
    platform::FileRead read = platform::ReadRegularFile(filePath, kLargestSettingsFile, true);
    const QString shown = Shown(filePath);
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
            Refuse(QStringLiteral("无法读取 %1：%2").arg(shown, read.detail));
    }
    if (read.bytes.size() < SettingsRecord::Size) {
        Refuse(QStringLiteral("%1 的记录 1 不完整（只有 %2 字节，共需 %3 字节），未做任何更改。")
                   .arg(shown)
                   .arg(read.bytes.size())
                   .arg(SettingsRecord::Size));
    }
    if (!read.facts.writable) {
        Refuse(QStringLiteral("%1 是只读文件，未做任何更改。").arg(shown));
    }
    // The new file takes the old one's place under this name only: other names would keep the
    // old password.
    if (read.facts.links > 1) {
        Refuse(
            QStringLiteral("%1 还有 %2 个硬链接（同一文件的其他名字），更改后它们仍会保留旧密码。"
                           "请先删除多余的链接，未做任何更改。")
                .arg(shown)
                .arg(read.facts.links - 1));
    }
    return read;
}

// Writes the file whole under a temporary name and renames it over the old one only when every
// byte reached the disk; any failure leaves the old file as it was and nothing else behind.
// `original`: the file being replaced, whose owner, group and mode the new one keeps, and which
// must not have changed since it was read.
void Save(const QString& filePath, const QByteArray& bytes,
          const std::optional<platform::FileFacts>& original) {
    QSaveFile file(filePath);
    const auto fail = [&file, &filePath](const QString& cause) {
        file.cancelWriting();
        Refuse(QStringLiteral("无法写入 %1：%2。原文件未做任何更改。").arg(Shown(filePath), cause));
    };
    // Unbuffered, so that a short or failed write (a full disk) shows at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Refuse(QStringLiteral("无法写入 %1：%2").arg(Shown(filePath), file.errorString()));
    }
    if (file.write(bytes) != bytes.size()) {
        fail(file.errorString());
    }
    if (const auto failure = platform::FinishReplacement(file.handle(), original)) {
        fail(*failure);
    }
    if (original) {
        const auto now = platform::FileFactsOf(filePath);
        if (!now || !now->SameContents(*original)) {
            file.cancelWriting();
            Refuse(QStringLiteral("%1 在读取之后被其他程序改动了，为免覆盖这些改动，未做任何更改。"
                                  "请再运行一次。")
                       .arg(Shown(filePath)));
        }
    }
    if (!file.commit()) {
        Refuse(QStringLiteral("无法写入 %1：%2。原文件未做任何更改。")
                   .arg(Shown(filePath), file.errorString()));
    }
}

int Create(const QString& filePath) {
    const QFileInfo info(filePath);
    if (info.exists() || info.isSymLink()) {
        Refuse(QStringLiteral("%1 已经存在，未做任何更改。要更换密码请用 set-password。")
                   .arg(Shown(filePath)));
    }
    const auto codes = EncodePassword(AskPassword(QStringLiteral("新设置文件的密码：")));
    Save(filePath, NewSettingsFileBytes(codes), std::nullopt);
    Print(stdout, QStringLiteral("已创建设置文件 %1。").arg(Shown(filePath)));
    return Success;
}

// The password is asked before the file is read, and the file is written at once after, so that
// what the teaching system saves while the teacher types is kept.
int SetPassword(const QString& filePath) {
    ReadForRewrite(filePath);  // refuses a file it cannot change before asking anything
    const auto codes = EncodePassword(AskPassword(QStringLiteral("新密码：")));
    platform::FileRead read = ReadForRewrite(filePath);
    ReplacePasswordCodes0(read.bytes, codes);
    Save(filePath, read.bytes, read.facts);
    Print(stdout, QStringLiteral("已更改 %1 中存储的密码。").arg(Shown(filePath)));
    return Success;
}

int Check(const QString& filePath) {
    const SettingsRecord record = ReadSettingsRecordFile(filePath);
    const QString password = platform::Trim(DecodeStoredPassword(record, 0));
    Print(stdout, QStringLiteral("%1：记录 1 完整，存储的密码可以解码，长度为 %2 个字符。")
                      .arg(Shown(filePath))
                      .arg(password.size()));
    if (password.isEmpty()) {
        Print(stdout, QStringLiteral("注意：存储的密码为空，不输入任何内容即可通过。"));
    }
    return Success;
}

int MasterDigest() {
    const QString password = AskPassword(QStringLiteral("万能密码："));
    if (password.isEmpty()) {
        throw platform::RuntimeError(
            QStringLiteral("万能密码不能为空。要停用万能密码，请把 MasterPassword 设为空值。"));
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
                         "密码从终端输入（不回显），或从标准输入读取一行。"));
    return Usage;
}

int Run(const QStringList& arguments) {
    if (arguments.size() == 2 && arguments[1] == u"master-digest") {
        return MasterDigest();
    }
    if (arguments.size() != 3) {
        return ShowUsage();
    }
    const QString& command = arguments[1];
    const QString& filePath = arguments[2];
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
        return Run(QCoreApplication::arguments());
    } catch (const platform::RuntimeError& error) {
        Print(stderr, error.message());
        return Failed;
    }
}
