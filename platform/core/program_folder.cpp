#include "platform/core/program_folder.h"

namespace platform {

QString ShownFileName(QByteArrayView bytes) {
    QString shown;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // The longest well-formed UTF-8 character that starts here, if any.
        qsizetype length = 4;
        for (; length > 0; --length) {
            if (at + length > bytes.size())
                continue;
            const QByteArrayView piece = bytes.sliced(at, length);
            const QString character = QString::fromUtf8(piece);
            if (!character.contains(QChar::ReplacementCharacter) && character.toUtf8() == piece)
                break;
        }
        if (length > 0) {
            shown += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            shown += QStringLiteral("\\x") +
                     QString::number(quint8(bytes[at]), 16).toUpper().rightJustified(2, u'0');
            ++at;
        }
    }
    return shown;
}

}  // namespace platform
