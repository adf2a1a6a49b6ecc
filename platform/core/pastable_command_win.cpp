#include "platform/core/pastable_command.h"

#include <algorithm>

#include <QDir>

namespace platform {

namespace {

bool Plain(const QString& word) {
    static const QString kPlain = QStringLiteral("\\/._-+,:@");
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar character) {
        return character.isLetterOrNumber() || kPlain.contains(character);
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

QString PastableCommand(const QStringList& words) {
    if (std::all_of(words.begin(), words.end(), Plain))
        return words.join(u' ');
    QStringList quoted{QStringLiteral("&")};
    for (const QString& word : words)
        quoted << SingleQuoted(word);
    return quoted.join(u' ');
}

}  // namespace platform
