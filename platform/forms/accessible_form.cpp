#include "platform/forms/accessible_form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include "platform/controls/label.h"
#include "platform/forms/form.h"

namespace platform {

namespace {

class AccessibleForm : public QAccessibleWidget {
  public:
    explicit AccessibleForm(Form* form) : QAccessibleWidget(form, form->accessibleRole()) {}

    // Qt names a minimised window by its icon text, which is empty.
    QString text(QAccessible::Text t) const override {
        const auto* form = static_cast<const Form*>(widget());
        if (t == QAccessible::Name)
            return form->windowTitle();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return static_cast<int>(Children().indexOf(static_cast<QWidget*>(child->object())));
    }

  private:
    QList<QWidget*> Children() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(object);
            if (!control || control->isWindow() || control->isHidden())
                continue;
            // A caption belongs to its control; a label without text (the drag strip) says nothing.
            if (const auto* label = qobject_cast<Label*>(control);
                label && (label->isCaption() ||
                          (label->text().isEmpty() && label->accessibleName().isEmpty())))
                continue;
            children.append(control);
        }
        return children;
    }
};

QAccessibleInterface* FormFactory(const QString&, QObject* object) {
    if (auto* form = qobject_cast<Form*>(object))
        return new AccessibleForm(form);
    return nullptr;
}

}  // namespace

void DescribeFormsForScreenReaders() {
    static const bool installed = [] {
        QAccessible::installFactory(&FormFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace platform
