#include "platform/core/pastable_command.h"

#include <algorithm>

namespace platform {

namespace {

bool Plain(const QString& word) {
    static const QString kPlain = QStringLiteral("/._-+,:@%");
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar character) {
        return (character.unicode() < 0x80 && character.isLetterOrNumber()) ||
               kPlain.contains(character);
    });
}

// Nothing is special inside single quotes; a quote itself ends them, is given escaped and opens
// them again.
QString Quoted(const QString& word) {
    if (Plain(word))
        return word;
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

}  // namespace

QString PastableCommand(const QStringList& words) {
    QStringList quoted;
    for (const QString& word : words)
        quoted << Quoted(word);
    return quoted.join(u' ');
}

}  // namespace platform
