#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

namespace platform {

// `picture` made smaller for a density between the renderings of the artwork: `size` pixels, over
// which the picture lies at `place` (in those pixels, between them at a fractional scale). Each
// pixel of the result is weighed from all the pixels of the picture that it covers and their
// neighbours (a Lanczos filter widened to the reduction), so thin lines and small text keep their
// contrast and place without the stairs and shimmer of a bilinear reduction. Past the picture's
// edges its edge pixels repeat.
QImage ReducedPicture(const QImage& picture, QSize size, const QRectF& place);

}  // namespace platform
