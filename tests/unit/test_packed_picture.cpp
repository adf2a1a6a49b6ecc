// The build packs the artwork into rows of pixels; the program unpacks them instead of decoding.

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QTest>
#include <cstring>

#include "platform/look/packed_picture.h"

namespace {

QImage Pattern(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y,
                                QColor(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256,
                                       image.hasAlphaChannel() ? (x * 29 + y) % 256 : 255));
    }
    return image;
}

QByteArray Header(const char* tag, quint32 width, quint32 height, quint32 format) {
    QByteArray header(16, '\0');
    std::memcpy(header.data(), tag, 4);
    std::memcpy(header.data() + 4, &width, 4);
    std::memcpy(header.data() + 8, &height, 4);
    std::memcpy(header.data() + 12, &format, 4);
    return header;
}

}  // namespace

class TestPackedPicture : public QObject {
    Q_OBJECT
  private slots:
    void unpacksWhatWasPacked_data();
    void unpacksWhatWasPacked();
    void refusesWhatIsNotAWholePicture_data();
    void refusesWhatIsNotAWholePicture();
    void keepsItsBytesAfterTheCallerDropsThem();
    void resourcesHoldTheirSourcePictures();
};

void TestPackedPicture::unpacksWhatWasPacked_data() {
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QImage::Format>("format");

    // Odd widths catch a packer that pads its rows; a translucent source must come back
    // premultiplied, an opaque one without an alpha channel.
    QTest::newRow("opaque, odd width")
        << Pattern(7, 3, QImage::Format_RGB32) << QImage::Format_RGB32;
    QTest::newRow("three bytes a pixel")
        << Pattern(5, 4, QImage::Format_RGB888) << QImage::Format_RGB32;
    QTest::newRow("translucent") << Pattern(9, 2, QImage::Format_ARGB32)
                                 << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("one pixel") << Pattern(1, 1, QImage::Format_ARGB32_Premultiplied)
                               << QImage::Format_ARGB32_Premultiplied;
}

void TestPackedPicture::unpacksWhatWasPacked() {
    QFETCH(QImage, source);
    QFETCH(QImage::Format, format);

    const QImage unpacked = platform::UnpackPicture(platform::PackPicture(source));
    QCOMPARE(unpacked.format(), format);
    QCOMPARE(unpacked, source.convertToFormat(format));
}

void TestPackedPicture::refusesWhatIsNotAWholePicture_data() {
    QTest::addColumn<QByteArray>("packed");

    const auto rgb32 = static_cast<quint32>(QImage::Format_RGB32);
    const QByteArray pixels(2 * 3 * 4, '\x7f');
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("part of a header") << Header("CLPX", 2, 3, rgb32).left(15);
    QTest::newRow("header only") << Header("CLPX", 2, 3, rgb32);
    QTest::newRow("another tag") << Header("CLPY", 2, 3, rgb32) + pixels;
    QTest::newRow("no width") << Header("CLPX", 0, 3, rgb32) + pixels;
    QTest::newRow("no height") << Header("CLPX", 2, 0, rgb32) + pixels;
    QTest::newRow("one byte short") << Header("CLPX", 2, 3, rgb32) + pixels.chopped(1);
    QTest::newRow("one byte over") << Header("CLPX", 2, 3, rgb32) + pixels + '\0';
    QTest::newRow("three bytes a pixel")
        << Header("CLPX", 2, 3, static_cast<quint32>(QImage::Format_RGB888)) + pixels;
    QTest::newRow("no such format") << Header("CLPX", 2, 3, 0xFFFF) + pixels;
    // Sides whose product overflows 32 bits must not pass the size check by wrapping.
    QTest::newRow("huge sides") << Header("CLPX", 0x10000, 0x10000, rgb32) + pixels;
}

void TestPackedPicture::refusesWhatIsNotAWholePicture() {
    QFETCH(QByteArray, packed);
    QVERIFY(platform::UnpackPicture(packed).isNull());
}

void TestPackedPicture::keepsItsBytesAfterTheCallerDropsThem() {
    const QImage source = Pattern(6, 5, QImage::Format_RGB32);
    QImage unpacked;
    {
        QByteArray packed = platform::PackPicture(source);
        unpacked = platform::UnpackPicture(packed);
        packed.fill('\0');  // the caller reuses its array; the picture must not change with it
    }
    QCOMPARE(unpacked, source);
}

void TestPackedPicture::resourcesHoldTheirSourcePictures() {
    const QFileInfoList packed = QDir(QStringLiteral(":/art")).entryInfoList({"*.pixels"});
    QVERIFY(!packed.isEmpty());
    for (const QFileInfo& file : packed) {
        QDir sources(QStringLiteral(CHENGLING_ART_SOURCES));
        const QStringList named = sources.entryList({file.completeBaseName() + ".*"});
        QVERIFY2(named.size() == 1, qPrintable(file.fileName()));
        const QImage source(sources.filePath(named.first()));
        QVERIFY2(!source.isNull(), qPrintable(named.first()));

        const QImage unpacked =
            platform::UnpackPicture(QResource(file.absoluteFilePath()).uncompressedData());
        QVERIFY2(!unpacked.isNull(), qPrintable(file.fileName()));
        QVERIFY2(unpacked == source.convertToFormat(unpacked.format()),
                 qPrintable(file.fileName()));
    }
}

QTEST_GUILESS_MAIN(TestPackedPicture)
#include "test_packed_picture.moc"
