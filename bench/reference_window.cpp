// The floor the launcher's start-up is measured against: a bare frameless Qt window that
// paints the main window's 510 x 367 background, compiled in, and nothing else. Built with
// CHENGLING_REFERENCE_TEXT it also draws the main window's words with the embedded face, as
// the launcher does, so that the cost of Qt's text can be told apart from the rest.

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QResource>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace {

#ifdef CHENGLING_REFERENCE_TEXT
struct Caption {
    QRect box;  // pixels, the labels' places in the main window
    const char* text;
    bool bold;
};

constexpr Caption kCaptions[] = {
    {{26, 304, 73, 25}, "互动课堂", true},   {{124, 304, 73, 25}, "自由问答", true},
    {{224, 304, 73, 25}, "标准考试", true},  {{326, 304, 73, 25}, "考试编辑", true},
    {{420, 304, 73, 25}, "设置查询", true},  {{64, 336, 337, 25}, "版本号：V 5.01", false},
    {{427, 336, 60, 15}, "硬件设置", false},
};

void DrawCaptions(QPainter& painter) {
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    for (const Caption& caption : kCaptions) {
        QFont font(QStringLiteral("Chengling Sans"));
        font.setPointSize(caption.bold ? 12 : 9);
        font.setBold(caption.bold);
        painter.setFont(font);
        painter.drawText(caption.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromUtf8(caption.text));
    }
}

void RegisterFaces() {
    for (const char* file :
         {":/fonts/ChenglingSans-Regular.otf", ":/fonts/ChenglingSans-Bold.otf"}) {
        const QResource face(QString::fromLatin1(file));
        QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(face.data()), static_cast<qsizetype>(face.size())));
    }
}
#else
void DrawCaptions(QPainter&) {}
void RegisterFaces() {}
#endif

}  // namespace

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
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
        DrawCaptions(painter);
    }

  private:
    QPixmap picture_;
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    RegisterFaces();
    ReferenceWindow window(QPixmap(QStringLiteral(":/art/form1_background.jpg")));
    window.show();
    return QApplication::exec();
}
