#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// One value of the [General] section of a settings file in Qt's INI form, read from bytes
// already in memory: what was checked is what is read, and no file name stands between.
struct IniValue {
    enum class State {
        Found,    // value holds it
        NoKey,    // the text holds no such key in [General]
        NotText,  // the bytes are not UTF-8 text (UTF-16, a binary file)
        Twice,    // the key is in [General] more than once: which one was meant is unknown
    };
    State state = State::NoKey;
    QString value;
    // For NoKey: another section that holds the key, such as "Chengling" for [Chengling].
    QString otherSection;
};

// Reads `key` as Qt's settings do: keys before the first section and under [General] (in any
// case) are the general ones, lines starting with ';' or '#' are comments, and a value in double
// quotes keeps its spaces and its backslash escapes are undone. A UTF-8 byte-order mark is
// skipped.
IniValue ReadIniGeneralValue(const QByteArray& bytes, const QString& key);

}  // namespace platform
