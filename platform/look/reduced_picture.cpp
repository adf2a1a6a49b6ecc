#include "platform/look/reduced_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

constexpr int kChannels = 4;  // one byte each in a 32-bit pixel, premultiplied where there is alpha
// How much each pixel of the picture gives up to each neighbour before the average: it undoes part
// of the blur of the picture's own pixels. Against the drawings rendered at 125 to 275 %, the
// average alone came out 15 to 25 % softer; with 0.1 the waves of the main window still 10 %;
// with 0.2 no part was softer than 6 %.
constexpr double kSharpening = 0.2;

// Where the pixels of one row (or column) of the result are weighed from: for result pixel i,
// the source pixels index[i * taps + k] with the weights weight[i * taps + k]; under[...] marks
// the pixels it covers, whose range its value is kept in.
struct Weights {
    int taps = 0;
    std::vector<int> index;
    std::vector<float> weight;
    std::vector<char> under;
};

// `from` source pixels lying over `length` result pixels from `start` on, weighed into `to` pixels.
Weights Weigh(int from, int to, double start, double length) {
    const double scale = length / from;
    const double half = 0.5 / scale;  // half a result pixel, in source pixels
    Weights weights;
    // The source pixels under a result pixel and one more on each side, for the sharpening.
    weights.taps = static_cast<int>(std::ceil(2 * half)) + 3;
    weights.index.assign(size_t(to) * weights.taps, 0);
    weights.weight.assign(size_t(to) * weights.taps, 0);
    weights.under.assign(size_t(to) * weights.taps, 0);
    std::vector<double> area(weights.taps + 2);
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5 - start) / scale;  // in source coordinates
        const int first = static_cast<int>(std::floor(centre - half)) - 1;
        // How much of each source pixel the result pixel covers; the ends stay 0.
        for (int k = 0; k < weights.taps; ++k) {
            const double left = std::max<double>(first + k, centre - half);
            const double right = std::min<double>(first + k + 1, centre + half);
            area[k + 1] = std::max(0.0, right - left);
        }
        double sum = 0;
        std::vector<double> weight(weights.taps);
        for (int k = 0; k < weights.taps; ++k) {
            weight[k] = (1 + 2 * kSharpening) * area[k + 1] - kSharpening * (area[k] + area[k + 2]);
            sum += weight[k];
        }
        for (int k = 0; k < weights.taps; ++k) {
            const size_t tap = size_t(i) * weights.taps + k;
            // Past the picture's edges its edge pixels repeat.
            weights.index[tap] = std::clamp(first + k, 0, from - 1);
            weights.weight[tap] = static_cast<float>(weight[k] / sum);
            weights.under[tap] = area[k + 1] > 0;
        }
    }
    return weights;
}

// The weighed sum of the pixels for result pixel `at`, kept within the range of those under it.
template <typename Pixel, typename PixelOf>
void Weighed(const Weights& weights, int at, PixelOf pixelOf, float (&sum)[kChannels]) {
    float low[kChannels], high[kChannels];
    std::fill(std::begin(low), std::end(low), 255.0f);
    std::fill(std::begin(high), std::end(high), 0.0f);
    std::fill(std::begin(sum), std::end(sum), 0.0f);
    for (int k = 0; k < weights.taps; ++k) {
        const size_t tap = size_t(at) * weights.taps + k;
        const Pixel* pixel = pixelOf(weights.index[tap]);
        for (int c = 0; c < kChannels; ++c) {
            sum[c] += weights.weight[tap] * pixel[c];
            if (weights.under[tap]) {
                low[c] = std::min<float>(low[c], pixel[c]);
                high[c] = std::max<float>(high[c], pixel[c]);
            }
        }
    }
    for (int c = 0; c < kChannels; ++c)
        sum[c] = std::clamp(sum[c], low[c], high[c]);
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
            float sum[kChannels];
            Weighed<uchar>(
                across, x, [&](int index) { return line + size_t(index) * kChannels; }, sum);
            std::copy(std::begin(sum), std::end(sum), out + size_t(x) * kChannels);
        }
    }

    QImage reduced(size, source.format());
    const int alpha = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = reduced.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            float sum[kChannels];
            Weighed<float>(
                down, y,
                [&](int index) {
                    return rows.data() + (size_t(index) * size.width() + x) * kChannels;
                },
                sum);
            // A premultiplied colour never exceeds its alpha (with no alpha channel that byte
            // is 255).
            uchar* out = line + size_t(x) * kChannels;
            const long opacity = std::lround(sum[alpha]);
            for (int c = 0; c < kChannels; ++c)
                out[c] = static_cast<uchar>(std::min(std::lround(sum[c]), opacity));
        }
    }
    return reduced;
}

}  // namespace platform
