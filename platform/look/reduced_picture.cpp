#include "platform/look/reduced_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform {

namespace {

constexpr int kChannels = 4;  // one byte each in a 32-bit pixel, premultiplied where there is alpha
// Three lobes: two left the reduced art 5 to 10 % softer than its drawing rendered at the scale,
// a box filter 15 to 25 %.
constexpr double kLobes = 3;

double Lanczos(double x) {
    x = std::abs(x);
    if (x >= kLobes)
        return 0;
    if (x < 1e-9)
        return 1;
    const double angle = std::numbers::pi * x;
    return kLobes * std::sin(angle) * std::sin(angle / kLobes) / (angle * angle);
}

// Where the pixels of one row (or column) of the result are weighed from: for result pixel i,
// the source pixels index[i * taps + k] with the weights weight[i * taps + k].
struct Weights {
    int taps = 0;
    std::vector<int> index;
    std::vector<float> weight;
};

// `from` source pixels lying over `length` result pixels from `start` on, weighed into `to` pixels.
Weights Weigh(int from, int to, double start, double length) {
    const double scale = length / from;
    const double reach = kLobes / scale;  // in source pixels
    Weights weights;
    weights.taps = static_cast<int>(std::ceil(2 * reach)) + 1;
    weights.index.assign(size_t(to) * weights.taps, 0);
    weights.weight.assign(size_t(to) * weights.taps, 0);
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5 - start) / scale;  // in source coordinates
        const int first = static_cast<int>(std::floor(centre - reach));
        double sum = 0;
        for (int k = 0; k < weights.taps; ++k) {
            const int source = first + k;
            const double w = Lanczos((source + 0.5 - centre) * scale);
            weights.index[size_t(i) * weights.taps + k] = std::clamp(source, 0, from - 1);
            weights.weight[size_t(i) * weights.taps + k] = static_cast<float>(w);
            sum += w;
        }
        for (int k = 0; k < weights.taps; ++k)
            weights.weight[size_t(i) * weights.taps + k] /= static_cast<float>(sum);
    }
    return weights;
}

}  // namespace

QImage ReducedPicture(const QImage& picture, QSize size, const QRectF& place) {
    const QImage source = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const Weights across = Weigh(source.width(), size.width(), place.left(), place.width());
    const Weights down = Weigh(source.height(), size.height(), place.top(), place.height());

    // Rows first, into floats, then columns.
    std::vector<float> rows(size_t(source.height()) * size.width() * kChannels);
    for (int y = 0; y < source.height(); ++y) {
        const uchar* line = source.constScanLine(y);
        float* out = rows.data() + size_t(y) * size.width() * kChannels;
        for (int x = 0; x < size.width(); ++x) {
            float sum[kChannels] = {};
            for (int k = 0; k < across.taps; ++k) {
                const size_t tap = size_t(x) * across.taps + k;
                const uchar* pixel = line + across.index[tap] * kChannels;
                for (int c = 0; c < kChannels; ++c)
                    sum[c] += across.weight[tap] * pixel[c];
            }
            std::copy(sum, sum + kChannels, out + size_t(x) * kChannels);
        }
    }

    QImage reduced(size, source.format());
    const int alpha = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = reduced.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            float sum[kChannels] = {};
            for (int k = 0; k < down.taps; ++k) {
                const size_t tap = size_t(y) * down.taps + k;
                const float* pixel =
                    rows.data() + (size_t(down.index[tap]) * size.width() + x) * kChannels;
                for (int c = 0; c < kChannels; ++c)
                    sum[c] += down.weight[tap] * pixel[c];
            }
            // The filter overshoots a little at hard edges; a premultiplied colour never
            // exceeds its alpha.
            uchar* out = line + size_t(x) * kChannels;
            const float opacity = std::clamp(std::round(sum[alpha]), 0.0f, 255.0f);
            for (int c = 0; c < kChannels; ++c) {
                const float limit = c == alpha ? 255.0f : opacity;
                out[c] = static_cast<uchar>(std::clamp(std::round(sum[c]), 0.0f, limit));
            }
        }
    }
    return reduced;
}

}  // namespace platform
