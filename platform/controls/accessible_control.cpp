#include "platform/controls/accessible_control.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/controls/group.h"
#include "platform/controls/image.h"
#include "platform/controls/keyboard_button.h"
#include "platform/controls/label.h"

namespace platform {

namespace {

class AccessibleClickable : public QAccessibleWidget {
  public:
    explicit AccessibleClickable(QWidget* control)
        : QAccessibleWidget(control, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (action == pressAction())
            ClickControl(*widget());
    }
};

QAccessibleInterface* ClickableFactory(const QString&, QObject* object) {
    auto* control = qobject_cast<QWidget*>(object);
    if (!control || control->accessibleName().isEmpty())
        return nullptr;
    if (qobject_cast<Label*>(object) || qobject_cast<Image*>(object))
        return new AccessibleClickable(control);
    if (qobject_cast<Group*>(object))
        return new QAccessibleWidget(control, QAccessible::Grouping);
    return nullptr;
}

}  // namespace

void SetAccessibleName(QWidget* control, const char* name) {
    static const bool installed = [] {
        QAccessible::installFactory(&ClickableFactory);
        return true;
    }();
    Q_UNUSED(installed);
    control->setAccessibleName(QString::fromUtf8(name));
    // Setting a label's text already had Qt describe it; describe it anew with its name.
    if (QAccessibleInterface* described = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
}

}  // namespace platform
