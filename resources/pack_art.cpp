// Packs one picture of the artwork for the resources: chengling_pack_art <source> <packed>.

#include <QCoreApplication>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

#include "platform/look/packed_picture.h"

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: chengling_pack_art <source picture> <packed file>\n");
        return 2;
    }
    QImageReader reader(arguments[1]);
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "chengling_pack_art: %s: %s\n", qPrintable(arguments[1]),
                     qPrintable(reader.errorString()));
        return 1;
    }
    QSaveFile packed(arguments[2]);
    if (!packed.open(QIODevice::WriteOnly) || packed.write(platform::PackPicture(image)) < 0 ||
        !packed.commit()) {
        std::fprintf(stderr, "chengling_pack_art: %s: %s\n", qPrintable(arguments[2]),
                     qPrintable(packed.errorString()));
        return 1;
    }
    return 0;
}
