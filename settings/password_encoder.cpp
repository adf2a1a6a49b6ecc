#include "settings/password_encoder.h"

#include "platform/core/runtime_error.h"
#include "settings/stored_password.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

[[noreturn]] void Refuse(const QString& reason) {
    throw platform::RuntimeError(QStringLiteral("密码不能使用：%1").arg(reason));
}

// The stored code for character code n, when one decodes back to exactly `character`.
std::optional<qint16> CodeFor(int n, const QString& character) {
    const double code = std::nearbyint((double(n) + CodeSubtrahend) * CodeDivisor) - CodeAddend;
    if (code < std::numeric_limits<qint16>::min() || code > std::numeric_limits<qint16>::max()) {
        return std::nullopt;
    }
    try {
        if (DecodeStoredCode(qint16(code)) == character) {
            return qint16(code);
        }
    } catch (const platform::RuntimeError&) {
    }
    return std::nullopt;
}

// ASCII is its own code. Other characters are one or two code-page bytes; the stored range
// reaches two-byte characters only through their negative representative, so search the
// codes that can be stored at all.
qint16 EncodeCharacter(QChar character, qsizetype position) {
    const QString text(character);
    if (character.unicode() < 128) {
        if (const auto code = CodeFor(character.unicode(), text)) {
            return *code;
        }
    } else if (!character.isSurrogate()) {
        // Single bytes above ASCII, then the negative representatives of two-byte codes.
        for (int n = 128; n < 256; ++n) {
            if (const auto code = CodeFor(n, text)) {
                return *code;
            }
        }
        for (int n = -1; n >= -32768; --n) {
            if (const auto code = CodeFor(n, text)) {
                return *code;
            }
        }
    }
    Refuse(QStringLiteral("第 %1 个字符“%2”无法保存在设置文件中。")
               .arg(position + 1)
               .arg(character.isSurrogate() ? QStringLiteral("?") : text));
}

}  // namespace

SettingsRecord::PasswordCodes EncodePassword(const QString& password) {
    if (password.isEmpty()) {
        Refuse(QStringLiteral("密码为空。"));
    }
    if (password.size() > SettingsRecord::PasswordCodeCount) {
        Refuse(QStringLiteral("密码有 %1 个字符，最多只能有 %2 个。")
                   .arg(password.size())
                   .arg(SettingsRecord::PasswordCodeCount));
    }
    if (password.startsWith(u' ') || password.endsWith(u' ')) {
        Refuse(QStringLiteral("密码的开头或结尾是空格，读取时会被去掉。"));
    }
    SettingsRecord::PasswordCodes codes{};
    const qint16 space = EncodeCharacter(u' ', 0);
    codes.fill(space);
    for (qsizetype i = 0; i < password.size(); ++i) {
        codes[size_t(i)] = EncodeCharacter(password.at(i), i);
    }
    return codes;
}
