#include "platform/look/reduced_picture.h"

#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <iterator>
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

}  // namespace

QImage ReducedPicture(const QImage& picture, QSize size, const QRectF& place) {
    const QImage source = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const Weights across = Weigh(source.width(), size.width(), place.left(), place.width());
    const Weights down = Weigh(source.height(), size.height(), place.top(), place.height());

    // Rows first, into floats, then columns. Each value is kept within the range of the values
    // under its pixel.
    const int width = size.width() * kChannels;
    std::vector<float> rows(size_t(source.height()) * width);
    std::vector<float> line(size_t(source.width()) * kChannels);
    for (int y = 0; y < source.height(); ++y) {
        std::copy_n(source.constScanLine(y), line.size(), line.begin());
        float* out = rows.data() + size_t(y) * width;
        for (int x = 0; x < size.width(); ++x) {
            float sum[kChannels] = {}, low[kChannels], high[kChannels];
            std::fill(std::begin(low), std::end(low), 255.0f);
            std::fill(std::begin(high), std::end(high), 0.0f);
            for (int k = 0; k < across.taps; ++k) {
                const size_t tap = size_t(x) * across.taps + k;
                const float* pixel = line.data() + size_t(across.index[tap]) * kChannels;
                const float weight = across.weight[tap];
                for (int c = 0; c < kChannels; ++c)
                    sum[c] += weight * pixel[c];
                if (across.under[tap]) {
                    for (int c = 0; c < kChannels; ++c) {
                        low[c] = std::min(low[c], pixel[c]);
                        high[c] = std::max(high[c], pixel[c]);
                    }
                }
            }
            for (int c = 0; c < kChannels; ++c)
                out[x * kChannels + c] = std::clamp(sum[c], low[c], high[c]);
        }
    }

    QImage reduced(size, source.format());
    const int alpha = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    std::vector<float> sum(width), low(width), high(width);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        std::fill(low.begin(), low.end(), 255.0f);
        std::fill(high.begin(), high.end(), 0.0f);
        for (int k = 0; k < down.taps; ++k) {
            const size_t tap = size_t(y) * down.taps + k;
            const float* row = rows.data() + size_t(down.index[tap]) * width;
            const float weight = down.weight[tap];
            for (int i = 0; i < width; ++i)
                sum[i] += weight * row[i];
            if (down.under[tap]) {
                for (int i = 0; i < width; ++i) {
                    low[i] = std::min(low[i], row[i]);
                    high[i] = std::max(high[i], row[i]);
                }
            }
        }
        // A premultiplied colour never exceeds its alpha (with no alpha channel that byte is 255).
        uchar* line = reduced.scanLine(y);
        for (int i = 0; i < width; i += kChannels) {
            const float opacity =
                std::round(std::clamp(sum[i + alpha], low[i + alpha], high[i + alpha]));
            for (int c = 0; c < kChannels; ++c) {
                const float value = std::round(std::clamp(sum[i + c], low[i + c], high[i + c]));
                line[i + c] = static_cast<uchar>(std::min(value, opacity));
            }
        }
    }
    return reduced;
}

}  // namespace platform
