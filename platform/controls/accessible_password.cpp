#include "platform/controls/accessible_password.h"

#include <QAccessible>
#include <QLineEdit>
#include <QString>
#include <QStyle>
#include <QStyleOptionFrame>

namespace platform {

namespace {

QAccessible::UpdateHandler next = nullptr;

void MaskPasswordText(QAccessibleEvent* event);

// What the box shows for each character.
QString Masks(QLineEdit& box, qsizetype count) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    const int mask = box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, &box);
    return QString(count, QChar(char16_t(mask)));
}

// On to the handler installed before, or, without one, on Qt's own way to the screen reader.
void Pass(QAccessibleEvent* event) {
    if (next) {
        next(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&MaskPasswordText);
}

void MaskPasswordText(QAccessibleEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(event->object());
    if (!box || box->echoMode() == QLineEdit::Normal)
        return Pass(event);
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            QAccessibleTextInsertEvent masked(box, inserted->changePosition(),
                                              Masks(*box, inserted->textInserted().size()));
            return Pass(&masked);
        }
        case QAccessible::TextRemoved: {
            const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            QAccessibleTextRemoveEvent masked(box, removed->changePosition(),
                                              Masks(*box, removed->textRemoved().size()));
            return Pass(&masked);
        }
        case QAccessible::TextUpdated: {
            const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
            QAccessibleTextUpdateEvent masked(box, updated->changePosition(),
                                              Masks(*box, updated->textRemoved().size()),
                                              Masks(*box, updated->textInserted().size()));
            return Pass(&masked);
        }
        default:
            return Pass(event);
    }
}

}  // namespace

void MaskPasswordTextEvents() {
    static const bool installed = [] {
        next = QAccessible::installUpdateHandler(&MaskPasswordText);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace platform
