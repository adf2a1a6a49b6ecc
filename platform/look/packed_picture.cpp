#include "platform/look/packed_picture.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr std::array<char, 4> kTag{'C', 'L', 'P', 'X'};
constexpr qsizetype kHeaderSize = 16;
constexpr qsizetype kPixelSize = 4;
// Far above any window's artwork, and small enough that no size below overflows.
constexpr quint32 kMaxSide = 16384;

struct Header {
    std::array<char, 4> tag;
    quint32 width;
    quint32 height;
    quint32 format;
};
static_assert(sizeof(Header) == kHeaderSize);

bool Packable(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

QByteArray PackPicture(const QImage& image) {
    const QImage picture = image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const Header header{kTag, static_cast<quint32>(picture.width()),
                        static_cast<quint32>(picture.height()),
                        static_cast<quint32>(picture.format())};
    const qsizetype rowSize = qsizetype{picture.width()} * kPixelSize;
    QByteArray packed(kHeaderSize + rowSize * picture.height(), Qt::Uninitialized);
    std::memcpy(packed.data(), &header, kHeaderSize);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(packed.data() + kHeaderSize + rowSize * y, picture.constScanLine(y), rowSize);
    return packed;
}

QImage UnpackPicture(const QByteArray& packed) {
    if (packed.size() < kHeaderSize)
        return {};
    Header header;
    std::memcpy(&header, packed.constData(), kHeaderSize);
    const auto format = static_cast<QImage::Format>(header.format);
    if (header.tag != kTag || !Packable(format) || header.width == 0 || header.height == 0 ||
        header.width > kMaxSide || header.height > kMaxSide)
        return {};
    const qsizetype rowSize = qsizetype{header.width} * kPixelSize;
    if (packed.size() != kHeaderSize + rowSize * header.height)
        return {};
    // The image reads the bytes in place and keeps them alive through its own copy of the array.
    auto* owner = new QByteArray(packed);
    return QImage(
        reinterpret_cast<const uchar*>(owner->constData()) + kHeaderSize,
        static_cast<int>(header.width), static_cast<int>(header.height), rowSize, format,
        [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, owner);
}

}  // namespace platform
