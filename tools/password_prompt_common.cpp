#include "tools/password_prompt_common.h"
#include <cstdio>
#include <iostream>

#include "platform/forms/runtime_error.h"
#include "tools/password_prompt.h"

#include <string>

bool ReadLineBytes(std::istream& in, QByteArray& line) {
    std::string text;
    if (!std::getline(in, text) && text.empty()) {
        return false;
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    line = QByteArray::fromStdString(text);
    return true;
}

QByteArray ReadPasswordLine(const QString& prompt) {
    QByteArray line;
    bool read = false;
    if (StdinIsTerminal()) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        {
            const EchoOff echoOff;
            read = ReadLineBytes(std::cin, line);
        }
        std::fputs("\n", stderr);
    } else {
        read = ReadLineBytes(std::cin, line);
    }
    if (!read) {
        throw platform::RuntimeError(QStringLiteral("没有读到密码。"));
    }
    return line;
}
