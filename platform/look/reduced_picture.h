#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

namespace platform {

// `picture` made smaller for a density between the renderings of the artwork: `size` pixels, over
// which the picture lies at `place` (in those pixels, between them at a fractional scale). Each
// pixel of the result is the average of the picture's pixels under it, weighed by the area it
// covers, after a slight sharpening that undoes part of the blur of the picture's own pixels; it
// stays within the range of the pixels under it, so edges keep their place and get no halo.
// Past the picture's edges its edge pixels repeat.
QImage ReducedPicture(const QImage& picture, QSize size, const QRectF& place);

}  // namespace platform
