#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "../support/program_test_case.h"
#include "platform/forms/form.h"

namespace {

// Sharpness: the spread (standard deviation) of a Laplacian filter over the brightness of an
// area of device pixels. A picture scaled up from a smaller rendering loses about half of it.
double LaplacianSpread(const QImage& image, const QRect& area) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto brightness = [&](int x, int y) {
        const QRgb pixel = rgb.pixel(x, y);
        return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
    };
    double sum = 0, squares = 0;
    int count = 0;
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        for (int x = area.left() + 1; x < area.right(); ++x) {
            double value = 9 * brightness(x, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx)
                    value -= brightness(x + dx, y + dy);
            }
            sum += value;
            squares += value * value;
            ++count;
        }
    }
    const double mean = sum / count;
    return std::sqrt(squares / count - mean * mean);
}

// The device pixels that a rectangle of logical pixels covers at a scale.
QRect DevicePixels(const QRect& logical, qreal scale) {
    return QRect(QPoint(qRound(logical.left() * scale), qRound(logical.top() * scale)),
                 QPoint(qRound((logical.right() + 1) * scale) - 1,
                        qRound((logical.bottom() + 1) * scale) - 1));
}

// Every scale that Windows and GNOME offer from 100 % to 300 %, one offscreen screen each.
constexpr qreal kScales[] = {1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3};

QScreen* ScreenOfScale(qreal scale) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (qFuzzyCompare(screen->devicePixelRatio(), scale))
            return screen;
    }
    return nullptr;
}

}  // namespace

// The skin at every scale (screens of each scale from tests/data/every_scale.json): every part of
// the artwork in a window is as sharp as its drawing rendered straight from the SVG sources at the
// same scale (by rsvg-convert, the renderer of the artwork): at least 0.9 of its drawing's
// sharpness. The 2x rendering stretched to 3 measured 0.5 to 0.57; between the renderings the next
// one up, scaled down by Qt's bilinear filter at each paint, 0.74 to 0.89 at 150, 175, 225 and
// 275 %, the reduction made once 0.94 to 1.35. Crisper than the drawing is allowed within reason:
// the thin bar of 最小化 and the notice's rules keep harder edges than rsvg-convert's antialiasing
// gives them (up to 1.35, no halo); far above that a filter would be aliasing or ringing.
class TestSharpness : public ProgramTestCase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void asSharpAsItsDrawing_data();
    void asSharpAsItsDrawing();

  private:
    // The SVG source rendered at `size` device pixels.
    QImage Render(const QString& source, QSize size);

    QString renderer_;
    QTemporaryDir scratch_;
    QHash<QString, QImage> rendered_;
};

void TestSharpness::initTestCase() {
    renderer_ = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    QVERIFY2(!renderer_.isEmpty(), "rsvg-convert (librsvg2-bin) is missing");
    QVERIFY(scratch_.isValid());
}

QImage TestSharpness::Render(const QString& source, QSize size) {
    const QString key = QStringLiteral("%1 %2x%3").arg(source).arg(size.width()).arg(size.height());
    if (rendered_.contains(key))
        return rendered_.value(key);
    const QString output = scratch_.filePath(QStringLiteral("rendered.png"));
    QProcess renderer;
    renderer.start(renderer_, {QStringLiteral("-w"), QString::number(size.width()),
                               QStringLiteral("-h"), QString::number(size.height()),
                               QStringLiteral(CHENGLING_ART_SOURCES "/src/") + source,
                               QStringLiteral("-o"), output});
    if (!renderer.waitForFinished(60000) || renderer.exitCode() != 0) {
        qWarning("rsvg-convert %s: %s", qPrintable(source),
                 renderer.readAllStandardError().constData());
        return {};
    }
    const QImage image = QImage(output).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    rendered_.insert(key, image);
    return image;
}

void TestSharpness::asSharpAsItsDrawing_data() {
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("background");  // the window's own drawing
    QTest::addColumn<QRect>("area");          // logical pixels of the window
    QTest::addColumn<QString>("drawing");     // drawn over the background, or none
    QTest::addColumn<QRect>("drawingPlace");

    for (const qreal scale : kScales) {
        const QByteArray percent = QByteArray::number(qRound(scale * 100)) + " % ";
        const auto function = [&](const char* name, const char* icon, int left) {
            const QRect button(left, 213, 89, 90);
            QTest::newRow((percent + name).constData())
                << scale << "Form1"
                << "form1_background.svg" << button.adjusted(3, 3, -3, -3)
                << QString::fromLatin1(icon) << button;
        };
        function("互动课堂", "icon_irs.svg", 14);
        function("自由问答", "icon_free.svg", 112);
        function("标准考试", "icon_exam.svg", 210);
        function("考试编辑", "icon_edit.svg", 309);
        function("设置查询", "icon_set.svg", 407);

        const auto part = [&](const char* name, const char* window, const char* background,
                              QRect area) {
            QTest::newRow((percent + name).constData())
                << scale << QString::fromLatin1(window) << QString::fromLatin1(background) << area
                << QString() << QRect();
        };
        part("logo", "Form1", "form1_background.svg", {60, 68, 65, 66});
        part("最小化", "Form1", "form1_background.svg", {464, 4, 19, 19});
        part("关闭", "Form1", "form1_background.svg", {487, 4, 19, 19});
        part("main window's waves", "Form1", "form1_background.svg", {0, 140, 510, 70});
        part("notice's title strip", "typech", "notice_background.svg", {150, 0, 162, 34});
        part("login's emblem and rule", "Form2", "login_background.svg", {8, 30, 44, 70});
    }
}

void TestSharpness::asSharpAsItsDrawing() {
    QFETCH(qreal, scale);
    QFETCH(QString, window);
    QFETCH(QString, background);
    QFETCH(QRect, area);
    QFETCH(QString, drawing);
    QFETCH(QRect, drawingPlace);

    QScreen* screen = ScreenOfScale(scale);
    QVERIFY(screen);
    platform::Form* form = program_->Show(window);
    QVERIFY(form);
    form->move(screen->availableGeometry().topLeft() + QPoint(40, 30));
    QCOMPARE(form->screen(), screen);
    const QPixmap grabbed = form->grab();
    QCOMPARE(grabbed.devicePixelRatio(), scale);

    QImage straight = Render(background, grabbed.size());
    QVERIFY(!straight.isNull());
    if (!drawing.isEmpty()) {
        const QRect place = DevicePixels(drawingPlace, scale);
        const QImage over = Render(drawing, place.size());
        QVERIFY(!over.isNull());
        QPainter(&straight).drawImage(place.topLeft(), over);
    }

    const QRect pixels = DevicePixels(area, scale);
    const double shown = LaplacianSpread(grabbed.toImage(), pixels);
    const double drawn = LaplacianSpread(straight, pixels);
    const double ratio = shown / drawn;
    QVERIFY2(ratio >= 0.9 && ratio <= 1.4,
             qPrintable(QStringLiteral("sharpness %1 of the drawing's (%2 / %3)")
                            .arg(ratio, 0, 'f', 2)
                            .arg(shown, 0, 'f', 2)
                            .arg(drawn, 0, 'f', 2)));
}

QTEST_MAIN(TestSharpness)
#include "test_sharpness.moc"
