#include "platform/core/codepage936_bytes.h"

#include "platform/core/runtime_error.h"

namespace platform::codepage936 {

QByteArray BytesOf(int code) {
    if (code < -32768 || code > 65535) {
        throw RuntimeError(
            QStringLiteral("字符代码 %1 超出范围（应在 -32768 到 65535 之间）。").arg(code));
    }
    const int unsignedCode = code < 0 ? code + 65536 : code;
    QByteArray bytes;
    if (unsignedCode > 255) {
        bytes.append(char(unsignedCode >> 8));
    }
    bytes.append(char(unsignedCode & 0xFF));
    return bytes;
}

void ThrowNotACharacter(int code, const QByteArray& bytes) {
    throw RuntimeError(QStringLiteral("字符代码 %1（字节 %2）在代码页 936 中不是一个有效的字符。")
                           .arg(code)
                           .arg(QString::fromLatin1(bytes.toHex(' ').toUpper())));
}

}  // namespace platform::codepage936
