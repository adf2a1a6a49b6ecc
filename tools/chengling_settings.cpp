// chengling-settings: creates and checks the settings file and sets its stored password,
// and makes the digest for the MasterPassword setting. Passwords never come from the
// command line.

#include "platform/forms/runtime_error.h"
#include "platform/forms/vb_text.h"
#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"
#include "tools/password_prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>

namespace {

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

void Print(FILE* stream, const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
}

QString Shown(const QString& filePath) {
    return QDir::toNativeSeparators(filePath);
}

QString DecodePasswordLine(const QByteArray& line) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString password = utf8(line);
    if (utf8.hasError()) {
        throw platform::RuntimeError(QStringLiteral("输入的密码不是有效的 UTF-8 文本。"));
    }
    return password;
}

// On a terminal the password is asked twice, so that a typing slip is not stored unseen.
QString AskPassword(const QString& prompt) {
    const QString password = DecodePasswordLine(ReadPasswordLine(prompt));
    if (StdinIsTerminal() &&
        DecodePasswordLine(ReadPasswordLine(QStringLiteral("请再输入一次："))) != password) {
        throw platform::RuntimeError(QStringLiteral("两次输入的密码不一致，未做任何更改。"));
    }
    return password;
}

void Save(const QString& filePath, const QByteArray& bytes) {
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw platform::RuntimeError(
            QStringLiteral("无法写入 %1：%2").arg(Shown(filePath), file.errorString()));
    }
}

int Create(const QString& filePath) {
    if (QFileInfo::exists(filePath)) {
        throw platform::RuntimeError(
            QStringLiteral("%1 已经存在，未做任何更改。要更换密码请用 set-password。")
                .arg(Shown(filePath)));
    }
    const auto codes = EncodePassword(AskPassword(QStringLiteral("新设置文件的密码：")));
    Save(filePath, NewSettingsFileBytes(codes));
    Print(stdout, QStringLiteral("已创建设置文件 %1。").arg(Shown(filePath)));
    return Success;
}

int SetPassword(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw platform::RuntimeError(
            QStringLiteral("无法打开 %1：%2").arg(Shown(filePath), file.errorString()));
    }
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.size() < SettingsRecord::Size) {
        throw platform::RuntimeError(
            QStringLiteral("%1 的记录 1 不完整（只有 %2 字节，共需 %3 字节），未做任何更改。")
                .arg(Shown(filePath))
                .arg(bytes.size())
                .arg(SettingsRecord::Size));
    }
    const auto codes = EncodePassword(AskPassword(QStringLiteral("新密码：")));
    ReplacePasswordCodes0(bytes, codes);
    Save(filePath, bytes);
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
