#include "settings/stored_password.h"

#include "platform/core/codepage936.h"
#include "platform/core/runtime_error.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void ThrowOverflow(qint16 code) {
    throw platform::RuntimeError(
        QStringLiteral("存储的密码无法解码：代码 %1 溢出，设置文件可能已损坏。").arg(code));
}

// Half-way values go to the even neighbour whatever the floating-point rounding mode is.
double RoundHalfToEven(double x) {
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5) {
        return below + 1.0;
    }
    if (fraction < 0.5) {
        return below;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

}  // namespace

QString DecodeStoredCode(qint16 code) {
    const int sum = int(code) + int(CodeAddend);
    if (sum < std::numeric_limits<qint16>::min() || sum > std::numeric_limits<qint16>::max()) {
        ThrowOverflow(code);
    }
    const double x = double(sum) / CodeDivisor - CodeSubtrahend;
    if (!std::isfinite(x)) {
        ThrowOverflow(code);
    }
    const double n = RoundHalfToEven(x);
    if (n < double(std::numeric_limits<qint32>::min()) ||
        n > double(std::numeric_limits<qint32>::max())) {
        ThrowOverflow(code);
    }
    return platform::Chr(int(n));
}

QString DecodeStoredPassword(const SettingsRecord& record, quint8 slot) {
    const auto& codes = slot == 1 ? record.PasswordCodes1 : record.PasswordCodes0;
    QString text;
    text.reserve(codes.size());
    for (const qint16 code : codes) {
        text += DecodeStoredCode(code);
    }
    return text;
}
