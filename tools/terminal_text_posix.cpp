#include "tools/terminal_text.h"

#include "platform/core/runtime_error.h"

#include <QFile>
#include <QStringDecoder>

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

namespace {

// The locale's encoding; the C locale counts as UTF-8, as the rest of the system treats it.
QByteArray Encoding() {
    const char* name = nl_langinfo(CODESET);
    if (name == nullptr || std::strcmp(name, "ANSI_X3.4-1968") == 0 ||
        std::strcmp(name, "UTF-8") == 0) {
        return QByteArrayLiteral("UTF-8");
    }
    return name;
}

bool IsUtf8(const QByteArray& encoding) {
    return encoding == "UTF-8";
}

// Converts all of `input`; with `lenient`, a byte sequence that cannot be converted becomes
// `replacement` and the conversion goes on, otherwise it ends the conversion with false.
bool Convert(const char* to, const char* from, const QByteArray& input, bool lenient,
             const QByteArray& replacement, QByteArray& output) {
    iconv_t converter = iconv_open(to, from);
    if (converter == iconv_t(-1))
        return false;
    output.clear();
    QByteArray in = input;
    char* inPointer = in.data();
    size_t inLeft = size_t(in.size());
    QByteArray buffer(4 * in.size() + 16, '\0');
    bool ok = true;
    while (inLeft > 0) {
        char* outPointer = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
        output.append(buffer.constData(), buffer.size() - qsizetype(outLeft));
        if (result != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (!lenient) {
            ok = false;
            break;
        }
        output.append(replacement);
        // Skip one input character: one byte of the locale's text, or one UTF-8 sequence.
        size_t skip = 1;
        while (skip < inLeft && (quint8(inPointer[skip]) & 0xC0) == 0x80 &&
               std::strcmp(from, "UTF-8") == 0) {
            ++skip;
        }
        inPointer += skip;
        inLeft -= skip;
    }
    iconv_close(converter);
    return ok;
}

}  // namespace

QString FromTerminal(const QByteArray& bytes) {
    const QByteArray encoding = Encoding();
    QByteArray utf8 = bytes;
    if (!IsUtf8(encoding) && !Convert("UTF-8", encoding.constData(), bytes, false, {}, utf8)) {
        utf8 = QByteArrayLiteral("\xFF");  // rejected below with the same message
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(utf8);
    if (decoder.hasError()) {
        throw platform::RuntimeError(
            QStringLiteral("输入的密码不是有效的 %1 文本（当前语言环境的编码）。")
                .arg(TerminalEncodingName()));
    }
    return text;
}

QByteArray ToTerminal(const QString& text) {
    const QByteArray encoding = Encoding();
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    if (IsUtf8(encoding) ||
        !Convert(encoding.constData(), "UTF-8", utf8, true, QByteArrayLiteral("?"), bytes)) {
        return utf8;
    }
    return bytes;
}

QString TerminalEncodingName() {
    return QString::fromLatin1(Encoding());
}

QString GivenFileName(const char* given, const QString& decoded) {
    const QByteArray bytes(given);
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    QString shown = QFile::decodeName(bytes);
    try {
        shown = FromTerminal(bytes);  // the terminal shows it, when it is the terminal's text
    } catch (const platform::RuntimeError&) {
        // Neither UTF-8 nor the terminal's text: shown as Qt decodes it.
    }
    throw platform::RuntimeError(
        QStringLiteral("路径 %1 不是有效的 UTF-8 文本（例如 GB18030 编码的文件夹名）。程序只能按 "
                       "UTF-8 找到设置文件，本工具也不会以别的名字读写它，未做任何更改。"
                       "请把路径中的文件夹改用 UTF-8 名字。")
            .arg(shown));
}
