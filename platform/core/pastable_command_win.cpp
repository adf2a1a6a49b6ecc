#include "platform/core/pastable_command.h"

#include <algorithm>

namespace platform {

namespace {

// PowerShell reads a bare comma as separating the items of a list and a leading @ as spreading
// one: neither is plain.
bool Plain(const QString& word) {
    static const QString kPlain = QStringLiteral("\\/._-+:");
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar character) {
        return character.isLetterOrNumber() || kPlain.contains(character);
    });
}

// PowerShell takes its typographic double quotes as quotes.
bool TypographicDoubleQuote(QChar character) {
    return character >= QChar(0x201C) && character <= QChar(0x201E);
}

// cmd expands %…% inside double quotes, PowerShell $… and `…: a word holding none of them (nor
// PowerShell's other double quotes) means the same to both in double quotes.
bool SafeInDoubleQuotes(const QString& word) {
    return std::none_of(word.begin(), word.end(), [](QChar character) {
        return character == u'%' || character == u'$' || character == u'`' ||
               TypographicDoubleQuote(character);
    });
}

// For PowerShell, in double quotes with its own escapes, so that cmd too sees every word quoted
// and runs nothing else of the line.
QString PowerShellQuoted(const QString& word) {
    QString quoted;
    for (const QChar character : word) {
        if (character == u'$' || character == u'`' || TypographicDoubleQuote(character))
            quoted += u'`';
        quoted += character;
    }
    return u'"' + quoted + u'"';
}

}  // namespace

// Windows names hold no double quote. A line whose first word is in double quotes is a syntax
// error to PowerShell; one that starts with PowerShell's & is refused by cmd, or taken as the same
// command with every word in double quotes: pasted into the other shell, neither runs anything
// else.
QString PastableCommand(const QStringList& words) {
    QStringList quoted;
    if (std::all_of(words.begin(), words.end(), SafeInDoubleQuotes)) {
        for (const QString& word : words)
            quoted << (Plain(word) ? word : u'"' + word + u'"');
        return quoted.join(u' ');
    }
    quoted << QStringLiteral("&");
    for (const QString& word : words)
        quoted << PowerShellQuoted(word);
    return quoted.join(u' ');
}

}  // namespace platform
