#include "platform/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QResource>
#include <QStringList>

namespace platform {

namespace {

struct Fallback {
    const char* face;
    QStringList families;
};

// The embedded faces are always there; the designer's faces only on some machines.
bool Available(const QString& family) {
    if (family.startsWith(QLatin1String("Chengling ")))
        return true;
    static QHash<QString, bool> installed;
    auto known = installed.constFind(family);
    if (known == installed.cend())
        known = installed.insert(family, QFontDatabase::hasFamily(family));
    return *known;
}

QStringList Families(const char* face) {
    static const Fallback kFallbacks[] = {
        {"Arial", {"Arial", "Chengling Sans"}},
        {"微软雅黑", {"微软雅黑", "Microsoft YaHei", "Chengling Sans"}},
        {"宋体", {"宋体", "SimSun", "Chengling Song", "Chengling Sans"}},
        {"Adobe 楷体 Std R", {"Adobe 楷体 Std R", "Chengling Kai"}},
    };
    const QString name = QString::fromUtf8(face);
    QStringList families = {name, QStringLiteral("Chengling Sans")};
    for (const Fallback& fallback : kFallbacks) {
        if (name == QString::fromUtf8(fallback.face))
            families = fallback.families;
    }
    // A face that is not installed is left out: Qt would otherwise search every system font
    // for a substitute, once per size and weight, and then draw with the embedded face anyway.
    families.removeIf([](const QString& family) { return !Available(family); });
    return families;
}

}  // namespace

void RegisterEmbeddedFonts() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // All four at once, before the first text is drawn: a face added later makes Qt rebuild its
    // whole font list and drop the glyphs it has drawn so far.
    for (const char* file : {":/fonts/ChenglingSans-Regular.otf", ":/fonts/ChenglingSans-Bold.otf",
                             ":/fonts/ChenglingKai.ttf", ":/fonts/ChenglingSong.otf"}) {
        // The faces are stored uncompressed and read where they lie: FreeType then touches only
        // the tables it needs, and no copy of the whole file is made.
        const QResource face(QString::fromLatin1(file));
        QFontDatabase::addApplicationFontFromData(
            face.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(face.data()), face.size())
                : face.uncompressedData());
    }
    // Message boxes and tooltips use the application font: its Chinese must draw too.
    QFont font = QGuiApplication::font();
    font.setFamilies({font.family(), QStringLiteral("Chengling Sans")});
    QGuiApplication::setFont(font);
}

QFont DesignFont(const FontDesign& design, const QFont& base) {
    QFont font = base;
    if (!design.face) {
        font.setFamilies({font.family(), QStringLiteral("Chengling Sans")});
        return font;
    }
    font.setFamilies(Families(design.face));
    font.setPointSizeF(design.points);
    font.setWeight(design.weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace platform
