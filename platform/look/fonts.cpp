#include "platform/look/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <initializer_list>

#include "platform/look/resource_bytes.h"

namespace platform {

namespace {

struct EmbeddedFace {
    const char* family;
    std::initializer_list<const char*> files;
};

// Each embedded face is registered once, when a window first asks for it: the main window
// needs only Sans. A face added later costs Qt its cached glyphs, not a new font list.
void Register(const QString& family) {
    static const EmbeddedFace kFaces[] = {
        {"Chengling Sans", {":/fonts/ChenglingSans-Regular.otf", ":/fonts/ChenglingSans-Bold.otf"}},
        {"Chengling Kai", {":/fonts/ChenglingKai.ttf"}},
        {"Chengling Song", {":/fonts/ChenglingSong.otf"}},
    };
    static QSet<QString> registered;
    if (registered.contains(family))
        return;
    for (const EmbeddedFace& face : kFaces) {
        if (family != QLatin1String(face.family))
            continue;
        registered.insert(family);
        // Stored uncompressed, so FreeType reads only the tables it needs and nothing is copied.
        for (const char* file : face.files)
            QFontDatabase::addApplicationFontFromData(ResourceBytes(QString::fromLatin1(file)));
    }
}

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
    for (const QString& family : families)
        Register(family);
    return families;
}

}  // namespace

void RegisterEmbeddedFonts() {
    Register(QStringLiteral("Chengling Sans"));
    // Message boxes and tooltips use the application font: its Chinese must draw too.
    QFont font = QGuiApplication::font();
    font.setFamilies({font.family(), QStringLiteral("Chengling Sans")});
    QGuiApplication::setFont(font);
}

QFont DesignFont(const FontDesign& design, const QFont& base) {
    QFont font = base;
    if (!design.face) {
        Register(QStringLiteral("Chengling Sans"));
        font.setFamilies({font.family(), QStringLiteral("Chengling Sans")});
        return font;
    }
    font.setFamilies(Families(design.face));
    font.setPointSizeF(design.points);
    font.setWeight(design.weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace platform
