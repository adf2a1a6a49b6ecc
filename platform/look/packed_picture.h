#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// Artwork is packed at build time so that showing a window decodes nothing: a 16-byte header
// (the tag "CLPX", width, height and QImage format as 32-bit words in the machine's order)
// and then the rows, four bytes a pixel, without padding. Only RGB32 (opaque) and
// ARGB32_Premultiplied pictures are packed.
QByteArray PackPicture(const QImage& image);

// The picture the bytes hold, sharing them; a null image when they are not a whole packed
// picture.
QImage UnpackPicture(const QByteArray& packed);

}  // namespace platform
