#include "platform/forms/send_keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "platform/core/runtime_error.h"

namespace platform {

namespace {

struct NamedKey {
    const char* name;
    Qt::Key key;
};

constexpr NamedKey kNamedKeys[] = {
    {"HOME", Qt::Key_Home},    {"END", Qt::Key_End},       {"ENTER", Qt::Key_Return},
    {"TAB", Qt::Key_Tab},      {"ESC", Qt::Key_Escape},    {"BACKSPACE", Qt::Key_Backspace},
    {"BS", Qt::Key_Backspace}, {"DELETE", Qt::Key_Delete}, {"DEL", Qt::Key_Delete},
    {"LEFT", Qt::Key_Left},    {"RIGHT", Qt::Key_Right},   {"UP", Qt::Key_Up},
    {"DOWN", Qt::Key_Down},
};

Qt::Key KeyNamed(const QString& name, const QString& keys) {
    for (const NamedKey& named : kNamedKeys) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.key;
    }
    throw RuntimeError(QStringLiteral("无法发送按键：%1").arg(keys));
}

void Post(QWidget* target, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

}  // namespace

void PostKeys(const QString& keys) {
    QWidget* target = QApplication::focusWidget();
    Qt::KeyboardModifiers modifiers;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == QLatin1Char('+') || c == QLatin1Char('^') || c == QLatin1Char('%')) {
            modifiers |= c == QLatin1Char('+')   ? Qt::ShiftModifier
                         : c == QLatin1Char('^') ? Qt::ControlModifier
                                                 : Qt::AltModifier;
            continue;
        }
        Qt::Key key;
        QString text;
        if (c == QLatin1Char('{')) {
            const qsizetype close = keys.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                throw RuntimeError(QStringLiteral("无法发送按键：%1").arg(keys));
            key = KeyNamed(keys.mid(i + 1, close - i - 1), keys);
            i = close;
        } else {
            key = static_cast<Qt::Key>(c.toUpper().unicode());
            text = c;
        }
        if (target)
            Post(target, key, text, modifiers);
        modifiers = {};
    }
}

}  // namespace platform
