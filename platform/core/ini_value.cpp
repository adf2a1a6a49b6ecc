#include "platform/core/ini_value.h"

#include <QStringDecoder>
#include <QStringList>

namespace platform {

namespace {

// The value as written after '=': quoted parts keep their spaces and lose their escapes, a ';'
// outside quotes starts a comment.
QString Unquoted(QStringView text) {
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        if (character == u'"') {
            quoted = !quoted;
        } else if (character == u'\\' && i + 1 < text.size()) {
            const QChar escaped = text[++i];
            switch (escaped.unicode()) {
                case u'n':
                    value += u'\n';
                    break;
                case u't':
                    value += u'\t';
                    break;
                case u'r':
                    value += u'\r';
                    break;
                case u'0':
                    value += QChar::Null;
                    break;
                default:
                    value += escaped;
            }
        } else if (character == u';' && !quoted) {
            break;
        } else {
            value += character;
        }
    }
    return value;
}

}  // namespace

IniValue ReadIniGeneralValue(const QByteArray& bytes, const QString& key) {
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    // Text holds no zero bytes: a file that does is UTF-16 without its mark, or no text at all.
    if (decoder.hasError() || data.contains('\0'))
        return {IniValue::State::NotText, {}, {}};

    IniValue found;
    QString section;
    bool general = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            section = line.mid(1, end < 0 ? -1 : end - 1).trimmed().toString();
            general = section.compare(u"General", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.first(equals).trimmed() != key)
            continue;
        if (!general) {
            if (found.otherSection.isEmpty())
                found.otherSection = section;
            continue;
        }
        if (found.state == IniValue::State::Found)
            return {IniValue::State::Twice, {}, {}};
        found.state = IniValue::State::Found;
        found.value = Unquoted(line.sliced(equals + 1).trimmed());
    }
    if (found.state == IniValue::State::Found)
        found.otherSection.clear();
    return found;
}

}  // namespace platform
