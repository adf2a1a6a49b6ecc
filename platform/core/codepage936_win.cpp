#include "platform/core/codepage936.h"

#include "platform/core/codepage936_bytes.h"

#include <windows.h>
#include <QByteArray>

#include <array>

namespace platform {

QString Chr(int code) {
    if (code >= 0 && code <= 127) {
        return QString(QChar(char16_t(code)));
    }
    const QByteArray bytes = codepage936::BytesOf(code);
    std::array<wchar_t, 4> out{};
    const int written = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.constData(),
                                            int(bytes.size()), out.data(), int(out.size()));
    if (written != 1) {
        codepage936::ThrowNotACharacter(code, bytes);
    }
    return QString(QChar(char16_t(out[0])));
}

}  // namespace platform
