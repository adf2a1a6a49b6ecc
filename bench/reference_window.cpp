// The floor the launcher's start-up is measured against: a bare frameless Qt window that
// paints the main window's 510 x 367 background, compiled in, and nothing else.

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

class ReferenceWindow : public QWidget {
  public:
    explicit ReferenceWindow(const QPixmap& picture)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), picture_(picture) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(picture_.size());
        // Centred like the launcher, so the probe compares the same area of the screen.
        if (const QScreen* current = screen())
            move(current->availableGeometry().center() - rect().center());
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

  private:
    QPixmap picture_;
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ReferenceWindow window(QPixmap(QStringLiteral(":/art/form1_background.jpg")));
    window.show();
    return QApplication::exec();
}
