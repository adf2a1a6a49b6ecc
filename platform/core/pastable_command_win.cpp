#include "platform/core/pastable_command.h"

#include <algorithm>

namespace platform {

namespace {

bool Plain(const QString& word) {
    static const QString kPlain = QStringLiteral("\\/._-+,:@");
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar character) {
        return character.isLetterOrNumber() || kPlain.contains(character);
    });
}

// cmd expands %…% inside double quotes, PowerShell $… and `… (and takes its typographic double
// quotes as quotes): a word holding none of them means the same to both in double quotes.
bool SafeInDoubleQuotes(const QString& word) {
    return std::none_of(word.begin(), word.end(), [](QChar character) {
        return character == u'%' || character == u'$' || character == u'`' ||
               (character >= QChar(0x201C) && character <= QChar(0x201E));
    });
}

// PowerShell takes its typographic single quotes as quotes too: each quote is doubled.
QString SingleQuoted(const QString& word) {
    QString quoted;
    for (const QChar character : word) {
        quoted += character;
        if (character == u'\'' || (character >= QChar(0x2018) && character <= QChar(0x201B)))
            quoted += character;
    }
    return u'\'' + quoted + u'\'';
}

}  // namespace

// Windows names hold no double quote. A line in double quotes whose first word is quoted is a
// syntax error to PowerShell, and one that starts with PowerShell's & is one to cmd: pasted into
// the other shell, neither runs anything.
QString PastableCommand(const QStringList& words) {
    QStringList quoted;
    if (std::all_of(words.begin(), words.end(), SafeInDoubleQuotes)) {
        for (const QString& word : words)
            quoted << (Plain(word) ? word : u'"' + word + u'"');
        return quoted.join(u' ');
    }
    quoted << QStringLiteral("&");
    for (const QString& word : words)
        quoted << SingleQuoted(word);
    return quoted.join(u' ');
}

}  // namespace platform
