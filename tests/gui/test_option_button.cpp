#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <array>
#include <memory>

#include "platform/controls/option_button.h"
#include "platform/core/runtime_error.h"
#include "platform/forms/build_controls.h"
#include "platform/forms/late_binding.h"
#include "platform/look/colors.h"

namespace {

using platform::ControlDesign;
using platform::ControlKind;

constexpr platform::FontDesign kOptionFont{"宋体", 9, 400, 134};

// One group of four, as a window's design lays them out.
constexpr ControlDesign kOptions[] = {
    {.kind = ControlKind::OptionButton,
     .name = "Option4",
     .rect = {1440, 1800, 2055, 375},
     .text = "ROV-K71",
     .font = kOptionFont,
     .foreColor = 0x80000012,
     .tabIndex = 3},
    {.kind = ControlKind::OptionButton,
     .name = "Option3",
     .rect = {1440, 1440, 2055, 375},
     .text = "ROV-K70",
     .font = kOptionFont,
     .foreColor = 0x80000012,
     .tabIndex = 2},
    {.kind = ControlKind::OptionButton,
     .name = "Option2",
     .rect = {1440, 1080, 2055, 375},
     .text = "ROV-K81",
     .font = kOptionFont,
     .foreColor = 0x80000012,
     .tabIndex = 1},
    {.kind = ControlKind::OptionButton,
     .name = "Option1",
     .rect = {1440, 720, 2055, 375},
     .text = "ROV-K80",
     .font = kOptionFont,
     .foreColor = 0x80000012,
     .tabIndex = 0},
};

}  // namespace

// The option button: one group, a late-bound Value, and a Click each time an option becomes
// the chosen one.
class TestOptionButton : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup() { window_.reset(); }

    void clickFollowsTheChoice_data();
    void clickFollowsTheChoice();
    void defaultPropertyIsValue();
    void backgroundShowsThrough();

  private:
    std::unique_ptr<QWidget> window_;
    std::array<platform::OptionButton*, 4> options_{};
};

void TestOptionButton::init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(312, 191);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, Qt::red);
    window_->setPalette(palette);
    window_->setAutoFillBackground(true);
    platform::BuildControls(window_.get(), kOptions);
    for (int i = 0; i < 4; ++i)
        options_[i] =
            window_->findChild<platform::OptionButton*>(QStringLiteral("Option%1").arg(i + 1));
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestOptionButton::clickFollowsTheChoice_data() {
    QTest::addColumn<int>("chosenBefore");  // -1: none
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("chosenAfter");  // -1: none
    QTest::addColumn<bool>("clicked");

    QTest::newRow("Value chooses") << -1 << "Value" << 0 << 0 << true;
    QTest::newRow("Value moves the choice") << 0 << "Value" << 2 << 2 << true;
    QTest::newRow("Value on the chosen one") << 1 << "Value" << 1 << 1 << false;
    QTest::newRow("Value false clears") << 1 << "Value false" << 1 << -1 << false;
    QTest::newRow("mouse chooses") << 0 << "mouse" << 3 << 3 << true;
    QTest::newRow("mouse on the chosen one") << 3 << "mouse" << 3 << 3 << false;
    QTest::newRow("arrow down") << 0 << "down" << 0 << 1 << true;
    QTest::newRow("arrow up") << 2 << "up" << 2 << 1 << true;
    QTest::newRow("space on an unchosen one") << 0 << "space" << 2 << 2 << true;
    QTest::newRow("space on the chosen one") << 2 << "space" << 2 << 2 << false;
}

void TestOptionButton::clickFollowsTheChoice() {
    QFETCH(int, chosenBefore);
    QFETCH(QString, action);
    QFETCH(int, target);
    QFETCH(int, chosenAfter);
    QFETCH(bool, clicked);

    if (chosenBefore >= 0)
        options_[chosenBefore]->setChecked(true);
    options_[target]->setFocus();
    std::array<std::unique_ptr<QSignalSpy>, 4> spies;
    for (int i = 0; i < 4; ++i)
        spies[i] = std::make_unique<QSignalSpy>(options_[i], &platform::OptionButton::Click);

    if (action == QLatin1String("Value"))
        platform::SetDefaultProperty(*options_[target], true);
    else if (action == QLatin1String("Value false"))
        platform::SetDefaultProperty(*options_[target], false);
    else if (action == QLatin1String("mouse"))
        QTest::mouseClick(options_[target], Qt::LeftButton, {}, QPoint(8, 12));
    else if (action == QLatin1String("down"))
        QTest::keyClick(options_[target], Qt::Key_Down);
    else if (action == QLatin1String("up"))
        QTest::keyClick(options_[target], Qt::Key_Up);
    else
        QTest::keyClick(options_[target], Qt::Key_Space);

    for (int i = 0; i < 4; ++i) {
        QCOMPARE(options_[i]->Value(), i == chosenAfter);
        QCOMPARE(spies[i]->count(), clicked && i == chosenAfter ? 1 : 0);
    }
}

void TestOptionButton::defaultPropertyIsValue() {
    QCOMPARE(options_[0]->metaObject()->userProperty().name(), "Value");
    QObject plain;
    QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, platform::SetDefaultProperty(plain, true));
}

// Transparent: the window's colour shows around the caption, while the indicator and the
// caption are drawn in the design's colours and font.
void TestOptionButton::backgroundShowsThrough() {
    const QImage face = window_->grab(options_[0]->geometry()).toImage();
    constexpr int kIndicatorWidth = 20;
    int background = 0;
    int indicator = 0;
    int caption = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            if (face.pixelColor(x, y) == QColor(Qt::red))
                ++background;
            else
                ++(x < kIndicatorWidth ? indicator : caption);
        }
    }
    QVERIFY(background > face.width() * face.height() / 2);
    QVERIFY(indicator > 0);
    QVERIFY(caption > 0);
    QCOMPARE(options_[0]->text(), QStringLiteral("ROV-K80"));
    QVERIFY(options_[0]->font().families().contains(QStringLiteral("Chengling Song")));
    QCOMPARE(options_[0]->font().pointSizeF(), 9.0);
    QCOMPARE(options_[0]->palette().color(QPalette::ButtonText), platform::OleColor(0x80000012));
}

QTEST_MAIN(TestOptionButton)
#include "test_option_button.moc"
