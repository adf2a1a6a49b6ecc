#include "platform/forms/message_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "platform/core/message_lines.h"
#include "platform/forms/placement.h"
#include "platform/forms/screen_follower.h"
#include "platform/look/pictures.h"

namespace platform {

namespace {

// In logical pixels. Wide enough that a short message and its title read comfortably, narrow
// enough that a long line stays easy to follow; the screen may narrow it further.
constexpr int kMinTextWidth = 220;
constexpr int kMaxTextWidth = 420;
constexpr QMargins kMargins{24, 20, 24, 16};
constexpr int kSpacing = 18;
constexpr int kScreenRoom = 64;  // the window manager's frame and some desktop around the box

// Screen readers read an alert with its text. A plain dialog they read with its text only when
// that runs to several words between spaces, which a Chinese sentence never does.
QAccessibleInterface* AlertFactory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<MessageBox*>(object))
        return new QAccessibleWidget(box, QAccessible::AlertMessage);
    return nullptr;
}

int MaxTextWidth(const QWidget& box) {
    const QScreen* screen = box.screen();
    if (!screen)
        return kMaxTextWidth;
    const int room =
        screen->availableGeometry().width() - kScreenRoom - kMargins.left() - kMargins.right();
    return std::clamp(room, kMinTextWidth, kMaxTextWidth);
}

// The height the message may take with 确定 below it still on the screen.
int MaxTextHeight(const QWidget& box, int buttonHeight) {
    const QScreen* screen = box.screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    return std::max(screen->availableGeometry().height() - kScreenRoom - kMargins.top() -
                        kMargins.bottom() - kSpacing - buttonHeight,
                    buttonHeight);
}

}  // namespace

MessageBox::MessageBox(const QString& prompt, const QString& title, const QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      message_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)) {
    static const bool installed = [] {
        QAccessible::installFactory(&AlertFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setWindowTitle(title);
    setWindowIcon(ProgramIcon());
    setWindowModality(Qt::ApplicationModal);
    // The owner's screen decides how long a line may be.
    setScreen(ScreenFor(owner));

    const QFontMetrics metrics(message_->font());
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    message_->setTextFormat(Qt::PlainText);
    message_->setText(BreakMessageLines(prompt, width, MaxTextWidth(*this)).join(u'\n'));
    message_->setMinimumWidth(kMinTextWidth);

    ok_->setDefault(true);
    ok_->setMinimumWidth(metrics.horizontalAdvance(ok_->text()) + 48);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargins);
    layout->setSpacing(kSpacing);
    // A message taller than the screen allows (a very long path) scrolls, so that the box and
    // its 确定 stay on the screen.
    const QSize text = message_->sizeHint();
    const int maxHeight = MaxTextHeight(*this, ok_->sizeHint().height());
    if (text.height() > maxHeight) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setWidget(message_);
        scroll->setFixedSize(text.width() + scroll->verticalScrollBar()->sizeHint().width(),
                             maxHeight);
        layout->addWidget(scroll);
    } else {
        layout->addWidget(message_);
    }
    layout->addLayout(buttons);
    // The box keeps the size of its contents: the window manager offers no resizing or maximising.
    // Settled now, so that the size hints go out with the window's first mapping.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();
    // Placed by us: left alone, Qt centres a box without a parent on the pointer's screen.
    CentreOver(*this, owner);
}

void MessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Dragged to a screen of another scale, the box keeps its size there.
    FollowScreens(*this);
}

}  // namespace platform
