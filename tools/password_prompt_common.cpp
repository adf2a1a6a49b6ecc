#include "tools/password_prompt_common.h"
#include <QString>
#include <cstdio>
#include <iostream>

#include "platform/core/runtime_error.h"
#include "tools/password_prompt.h"
#include "tools/terminal_text.h"

LineRead ReadLineBytes(std::istream& in, QByteArray& line, qsizetype longest) {
    line.clear();
    std::istream::int_type next = in.get();
    if (next == std::istream::traits_type::eof())
        return LineRead::Nothing;
    while (next != std::istream::traits_type::eof() && next != '\n') {
        if (line.size() == longest + 1)  // room for a '\r' before the '\n'
            return LineRead::TooLong;
        line.append(char(next));
        next = in.get();
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return line.size() > longest ? LineRead::TooLong : LineRead::Line;
}

QByteArray ReadPasswordLine(const QString& prompt) {
    QByteArray line;
    LineRead read = LineRead::Nothing;
    if (StdinIsTerminal()) {
        {
            // Echo goes off before the prompt shows, so nothing typed at the prompt is echoed.
            const EchoOff echoOff;
            std::fputs(ToTerminal(prompt).constData(), stderr);
            std::fflush(stderr);
            read = ReadLineBytes(std::cin, line, LongestPasswordLine);
        }
        std::fputs("\n", stderr);
    } else {
        read = ReadLineBytes(std::cin, line, LongestPasswordLine);
    }
    if (read == LineRead::Nothing) {
        throw platform::RuntimeError(QStringLiteral("没有读到密码。"));
    }
    if (read == LineRead::TooLong) {
        throw platform::RuntimeError(
            QStringLiteral("输入的密码太长：本工具最多读取 %1 字节的一行，未做任何更改。")
                .arg(LongestPasswordLine));
    }
    return line;
}
