// Each embedded face becomes known to Qt only when a window first needs it, and then for good.

#include <QFontDatabase>
#include <QTest>

#include "platform/look/fonts.h"

namespace {

bool Known(const char* family) {
    return QFontDatabase::families().contains(QLatin1String(family));
}

}  // namespace

class TestFontRegistration : public QObject {
    Q_OBJECT
  private slots:
    void registersEachFaceWhenADesignFirstNamesIt();
};

void TestFontRegistration::registersEachFaceWhenADesignFirstNamesIt() {
    platform::RegisterEmbeddedFonts();
    QVERIFY(Known("Chengling Sans"));
    QVERIFY(!Known("Chengling Kai"));
    QVERIFY(!Known("Chengling Song"));

    // The main window's faces: Sans stands in for both, nothing else is added.
    platform::DesignFont({"Arial", 12, 700, 0}, QFont());
    platform::DesignFont({"微软雅黑", 9, 400, 134}, QFont());
    QVERIFY(!Known("Chengling Kai"));
    QVERIFY(!Known("Chengling Song"));

    const QFont notice = platform::DesignFont({"Adobe 楷体 Std R", 14.25, 700, 0}, QFont());
    QVERIFY(Known("Chengling Kai"));
    QVERIFY(!Known("Chengling Song"));
    QCOMPARE(QFontInfo(notice).family(), QStringLiteral("Chengling Kai"));

    const QFont option = platform::DesignFont({"宋体", 9, 400, 134}, QFont());
    QVERIFY(Known("Chengling Song"));
    QCOMPARE(QFontInfo(option).family(), QStringLiteral("Chengling Song"));

    // Asking again changes nothing.
    const QStringList families = QFontDatabase::families();
    platform::DesignFont({"Adobe 楷体 Std R", 14.25, 700, 0}, QFont());
    platform::RegisterEmbeddedFonts();
    QCOMPARE(QFontDatabase::families(), families);
}

QTEST_MAIN(TestFontRegistration)
#include "test_font_registration.moc"
