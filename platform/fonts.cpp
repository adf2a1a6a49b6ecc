#include "platform/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace platform {

namespace {

struct Fallback {
    const char* face;
    QStringList families;
};

QStringList Families(const char* face) {
    static const Fallback kFallbacks[] = {
        {"Arial", {"Arial", "Chengling Sans"}},
        {"微软雅黑", {"微软雅黑", "Microsoft YaHei", "Chengling Sans"}},
        {"宋体", {"宋体", "SimSun", "Chengling Song", "Chengling Sans"}},
        {"Adobe 楷体 Std R", {"Adobe 楷体 Std R", "Chengling Kai"}},
    };
    const QString name = QString::fromUtf8(face);
    for (const Fallback& fallback : kFallbacks) {
        if (name == QString::fromUtf8(fallback.face))
            return fallback.families;
    }
    return {name, QStringLiteral("Chengling Sans")};
}

}  // namespace

void RegisterEmbeddedFonts() {
    for (const char* file : {":/fonts/ChenglingSans-Regular.otf", ":/fonts/ChenglingSans-Bold.otf",
                             ":/fonts/ChenglingKai.ttf", ":/fonts/ChenglingSong.otf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    // Message boxes and tooltips use the application font: its Chinese must draw too.
    QFont font = QGuiApplication::font();
    font.setFamilies({font.family(), QStringLiteral("Chengling Sans")});
    QGuiApplication::setFont(font);
}

QFont DesignFont(const FontSpec& spec, const QFont& base) {
    QFont font = base;
    if (!spec.face) {
        font.setFamilies({font.family(), QStringLiteral("Chengling Sans")});
        return font;
    }
    font.setFamilies(Families(spec.face));
    font.setPointSizeF(spec.points);
    font.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace platform
