#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include "platform/core/runtime_error.h"
#include "platform/os/shell.h"

namespace platform {

// The lines this program starts name a Windows web browser followed by an address. Here the
// desktop's URL handler opens the same address.
void StartCommandLine(const QString& commandLine) {
    static const QRegularExpression kProgramThenArguments(
        QStringLiteral(R"(^.*?\.exe(?: (.*))?$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kProgramThenArguments.match(commandLine);
    const QUrl address(match.captured(1), QUrl::StrictMode);
    const QString scheme = address.scheme();
    if (!match.hasMatch() || !address.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw RuntimeError(QStringLiteral("无法启动程序：%1").arg(commandLine));
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {address.toString()}))
        throw RuntimeError(
            QStringLiteral("无法启动浏览器打开 %1：找不到 xdg-open。").arg(address.toString()));
}

}  // namespace platform
