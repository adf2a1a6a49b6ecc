/*
 * Converts text between QString and the bytes a Windows console reads and writes. It uses the
 * console's input or output code page, or the ANSI code page when no console is attached. Incoming
 * bytes are decoded strictly, and invalid bytes raise an error naming the code page. Outgoing text
 * is encoded without failing. Command-line file names pass through unchanged.
 */
#include "tools/terminal_text.h"

#include "platform/core/runtime_error.h"

#include <windows.h>

namespace {

// The console's code pages; without a console, the system's ANSI code page.
UINT InputCodePage() {
    const UINT page = GetConsoleCP();
    return page != 0 ? page : GetACP();
}

UINT OutputCodePage() {
    const UINT page = GetConsoleOutputCP();
    return page != 0 ? page : GetACP();
}

}  // namespace

QString FromTerminal(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    const UINT page = InputCodePage();
    // The first call passes a null buffer, so it only measures the UTF-16 length.
    // MB_ERR_INVALID_CHARS makes any malformed sequence return 0, which rejects the whole input.
    const int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.constData(),
                                           int(bytes.size()), nullptr, 0);
    if (length <= 0) {
        throw platform::RuntimeError(
            QStringLiteral("输入的密码不是有效的 %1 文本（控制台的代码页）。")
                .arg(TerminalEncodingName()));
    }
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

QByteArray ToTerminal(const QString& text) {
    if (text.isEmpty())
        return {};
    const UINT page = OutputCodePage();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    // This sizing pass passes flags 0, so characters the code page cannot map are replaced rather
    // than reported.
    const int length =
        WideCharToMultiByte(page, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(length, '\0');
    WideCharToMultiByte(page, 0, wide, int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

QString TerminalEncodingName() {
    return QStringLiteral("代码页 %1").arg(InputCodePage());
}

// Windows gives the command line as UTF-16: Qt's text is the name given.
QString GivenFileName(const char*, const QString& decoded) {
    return decoded;
}
