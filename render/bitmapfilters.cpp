#include "render/bitmapfilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace render {

namespace {

// Each pass widens the blur by a share of its size: Flash's blur of two passes reaches about 2.1
// times the size, and so on.
constexpr std::array<qreal, 15> passReach{1.0, 2.1, 2.7, 3.1, 3.5, 3.8, 4.0, 4.2, 4.4, 4.6, 5.0, 6.0, 6.0, 7.0, 7.0};
constexpr qreal largestBlur = 255;

int passCount(int passes) { return std::clamp(passes, 0, int(passReach.size())); }

// A sum of levels divided by the count of values in it, rounded, by a multiplication.
struct Divider
{
    explicit Divider(int divisor) : factor((quint64(1) << shift) / quint64(divisor) + 1), half(quint64(divisor) / 2) {}
    uchar operator()(int total) const { return uchar(((quint64(total) + half) * factor) >> shift); }

    static constexpr int shift = 32;
    quint64 factor;
    quint64 half;
};

// A picture of `channels` bytes a pixel in rows of `stride` bytes, blurred in place.
struct Plane
{
    uchar *bits;
    int width;
    int height;
    qsizetype stride;
    int channels;
};

// Each byte of a line of `count` bytes `step` apart becomes the mean of the `width` around it, the
// two outermost weighed half when the width is even (the mean of the two boxes that leave out one
// or the other); bytes past the ends are clear. `sums` is scratch space.
void blurLine(uchar *first, int count, qsizetype step, int width, std::vector<int> &sums)
{
    // Running sums padded on both sides, so that every box reads them without a bounds check.
    const int radius = width / 2;
    const int pad = radius + 1;
    sums.assign(size_t(count + 2 * pad + 1), 0);
    int *sum = sums.data() + pad;
    for (int i = 0; i < count; ++i)
        sum[i + 1] = sum[i] + first[i * step];
    for (int i = count + 1; i <= count + pad; ++i)
        sum[i] = sum[count];
    const Divider divide(width % 2 ? width : 2 * width);
    if (width % 2) {
        for (int i = 0; i < count; ++i)
            first[i * step] = divide(sum[i + radius + 1] - sum[i - radius]);
        return;
    }
    for (int i = 0; i < count; ++i)
        first[i * step] = divide(sum[i + radius] - sum[i - radius] + sum[i + radius + 1] - sum[i - radius + 1]);
}

void blurAcross(const Plane &plane, int width)
{
    std::vector<int> sums;
    for (int line = 0; line < plane.height; ++line) {
        for (int channel = 0; channel < plane.channels; ++channel)
            blurLine(plane.bits + line * plane.stride + channel, plane.width, plane.channels, width, sums);
    }
}

// Down the columns a row at a time, from the running sums of every column, which keeps to the
// order of the bytes in memory.
void blurDown(const Plane &plane, int width)
{
    const qsizetype rowBytes = qsizetype(plane.width) * plane.channels;
    const int height = plane.height;
    std::vector<int> sums(size_t(rowBytes) * size_t(height + 1));
    for (int y = 0; y < height; ++y) {
        const uchar *row = plane.bits + y * plane.stride;
        const int *above = sums.data() + y * rowBytes;
        int *below = sums.data() + (y + 1) * rowBytes;
        for (qsizetype i = 0; i < rowBytes; ++i)
            below[i] = above[i] + row[i];
    }
    const int radius = width / 2;
    const Divider divide(width % 2 ? width : 2 * width);
    const auto sumRow = [&](int y) { return sums.data() + std::clamp(y, 0, height) * rowBytes; };
    for (int y = 0; y < height; ++y) {
        uchar *out = plane.bits + y * plane.stride;
        if (width % 2) {
            const int *top = sumRow(y - radius);
            const int *bottom = sumRow(y + radius + 1);
            for (qsizetype i = 0; i < rowBytes; ++i)
                out[i] = divide(bottom[i] - top[i]);
        } else {
            const int *top = sumRow(y - radius);
            const int *nextTop = sumRow(y - radius + 1);
            const int *bottom = sumRow(y + radius);
            const int *nextBottom = sumRow(y + radius + 1);
            for (qsizetype i = 0; i < rowBytes; ++i) {
                out[i] = divide(bottom[i] - top[i] + nextBottom[i] - nextTop[i]);
            }
        }
    }
}

void blurPlane(const Plane &plane, qreal sizeX, qreal sizeY, int passes)
{
    qreal reached = 0;
    for (int pass = 0; pass < passCount(passes); ++pass) {
        const qreal share = passReach[size_t(pass)] - reached;
        reached = passReach[size_t(pass)];
        if (const int width = int(std::lround(std::min(sizeX, largestBlur) * share)); width > 1)
            blurAcross(plane, width);
        if (const int width = int(std::lround(std::min(sizeY, largestBlur) * share)); width > 1)
            blurDown(plane, width);
    }
}

// The picture's alpha moved by `offset` whole pixels, inverted for an inner shadow (clear past the
// picture then counts as covered).
std::vector<uchar> shiftedAlpha(const QImage &source, QPoint offset, bool inverted)
{
    const int width = source.width();
    std::vector<uchar> alpha(size_t(width) * size_t(source.height()), inverted ? 255 : 0);
    for (int y = 0; y < source.height(); ++y) {
        const int sy = y - offset.y();
        if (sy < 0 || sy >= source.height())
            continue;
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
        uchar *out = alpha.data() + qsizetype(y) * width;
        for (int x = std::max(0, offset.x()); x < std::min(width, width + offset.x()); ++x) {
            const int value = qAlpha(in[x - offset.x()]);
            out[x] = uchar(inverted ? 255 - value : value);
        }
    }
    return alpha;
}

// A drop shadow, or a glow (no distance): the shadow blurred from the object's alpha, its alpha
// scaled by the colour's and the strength, drawn under the object, or over it inside its shape for
// an inner one; knocked out or hidden, the object leaves only its shadow.
void applyShadow(QImage &picture, const swf::FilterParameters &filter, qreal scale)
{
    const QPoint offset(int(std::lround(std::cos(filter.angle) * filter.distance * scale)),
                        int(std::lround(std::sin(filter.angle) * filter.distance * scale)));
    std::vector<uchar> alpha = shiftedAlpha(picture, offset, filter.inner);
    blurPlane({alpha.data(), picture.width(), picture.height(), picture.width(), 1}, filter.blurX * scale,
              filter.blurY * scale, filter.passes);
    const float factor = float(filter.strength * filter.color.a / 255.0);
    const bool withSource = filter.compositeSource && !filter.knockout;
    const std::array<float, 3> color{float(filter.color.r), float(filter.color.g), float(filter.color.b)};
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const uchar *shade = alpha.data() + qsizetype(y) * picture.width();
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb source = line[x];
            // Where the shadow is clear, or under an opaque object, the object stays as it is.
            if (withSource && (shade[x] == 0 || (!filter.inner && qAlpha(source) == 255)))
                continue;
            const float a = std::min(255.0f, float(shade[x]) * factor) / 255.0f;
            const float sourceAlpha = float(qAlpha(source)) / 255.0f;
            // The shadow's share and the object's share of the pixel.
            float shadowShare = a;
            float sourceShare = 0;
            if (filter.inner) {
                shadowShare = a * sourceAlpha;
                sourceShare = withSource ? 1 - a : 0;
            } else if (withSource) {
                shadowShare = a * (1 - sourceAlpha);
                sourceShare = 1;
            } else if (filter.knockout) {
                shadowShare = a * (1 - sourceAlpha);
            }
            const auto mix = [&](float shadowLevel, int sourceLevel) {
                return std::clamp(int(shadowLevel * shadowShare + float(sourceLevel) * sourceShare + 0.5f), 0, 255);
            };
            line[x] = qRgba(mix(color[0], qRed(source)), mix(color[1], qGreen(source)), mix(color[2], qBlue(source)),
                            mix(255, qAlpha(source)));
        }
    }
}

// Flash's colour matrix works on unpremultiplied channels, the offsets in levels.
void applyColorMatrix(QImage &picture, const std::array<float, 20> &m)
{
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = qUnpremultiply(line[x]);
            const std::array<float, 4> in{float(qRed(pixel)), float(qGreen(pixel)), float(qBlue(pixel)),
                                          float(qAlpha(pixel))};
            std::array<int, 4> out{};
            for (size_t row = 0; row < 4; ++row) {
                const float *k = &m[row * 5];
                const float value = k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4];
                out[row] = std::clamp(int(std::lround(value)), 0, 255);
            }
            line[x] = qPremultiply(qRgba(out[0], out[1], out[2], out[3]));
        }
    }
}

// The 256 colours of a filter's gradient, straight, the ends padded.
std::array<swf::Rgba, 256> gradientRamp(const swf::FilterParameters &filter)
{
    std::array<swf::Rgba, 256> ramp{};
    const size_t stops = std::min(filter.gradientColors.size(), filter.gradientRatios.size());
    if (stops == 0)
        return ramp;
    for (int i = 0; i < 256; ++i) {
        size_t next = 0;
        while (next < stops && filter.gradientRatios[next] < i)
            ++next;
        if (next == 0 || next == stops) {
            ramp[size_t(i)] = filter.gradientColors[next == 0 ? 0 : stops - 1];
            continue;
        }
        const int from = filter.gradientRatios[next - 1];
        const int to = filter.gradientRatios[next];
        const float t = to == from ? 1.0f : float(i - from) / float(to - from);
        const swf::Rgba &a = filter.gradientColors[next - 1];
        const swf::Rgba &b = filter.gradientColors[next];
        const auto mix = [t](quint8 x, quint8 y) { return quint8(std::lround(float(x) + (float(y) - float(x)) * t)); };
        ramp[size_t(i)] = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
    }
    return ramp;
}

// A bevel and the gradient kinds: the object's alpha, blurred, gives each pixel a colour. A bevel
// compares it on either side along the light's angle, the far side taking the shadow's colour and
// the near side the highlight's; a gradient bevel looks that difference up in its gradient from
// the middle, a gradient glow looks up the blurred alpha itself. An inner one lies inside the
// object's shape, an outer one outside, a full one both.
void applyEdgeFilter(QImage &picture, const swf::FilterParameters &filter, qreal scale)
{
    const QPoint offset(int(std::lround(std::cos(filter.angle) * filter.distance * scale)),
                        int(std::lround(std::sin(filter.angle) * filter.distance * scale)));
    const int width = picture.width();
    const int height = picture.height();
    std::vector<uchar> alpha = shiftedAlpha(picture, {}, false);
    blurPlane({alpha.data(), width, height, width, 1}, filter.blurX * scale, filter.blurY * scale, filter.passes);
    const auto blurredAt = [&](int x, int y) -> float {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : float(alpha[size_t(y) * size_t(width) + size_t(x)]);
    };
    const bool glow = filter.type == swf::FilterType::GradientGlow;
    const bool gradient = glow || filter.type == swf::FilterType::GradientBevel;
    const std::array<swf::Rgba, 256> ramp = gradient ? gradientRamp(filter) : std::array<swf::Rgba, 256>{};
    const float strength = float(filter.strength);
    const bool withSource = filter.compositeSource && !filter.knockout;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            swf::Rgba color;
            float cover = 1;
            if (glow) {
                // The glow reaches along the angle as a drop shadow does.
                const float level = blurredAt(x - offset.x(), y - offset.y()) * strength;
                color = ramp[size_t(std::clamp(int(level), 0, 255))];
            } else {
                const float difference =
                    blurredAt(x - offset.x(), y - offset.y()) - blurredAt(x + offset.x(), y + offset.y());
                if (gradient) {
                    color = ramp[size_t(std::clamp(int(128 + difference * strength / 2), 0, 255))];
                } else {
                    color = difference > 0 ? filter.color : filter.highlight;
                    cover = std::min(1.0f, std::abs(difference) * strength / 255.0f);
                }
            }
            const QRgb source = line[x];
            const float sourceAlpha = float(qAlpha(source)) / 255.0f;
            const float mask = filter.onTop ? 1.0f : filter.inner ? sourceAlpha : 1.0f - sourceAlpha;
            const float share = cover * float(color.a) / 255.0f * mask;
            if (share <= 0 && withSource)
                continue;
            const float sourceShare = withSource ? (filter.inner || filter.onTop ? 1 - share : 1) : 0;
            const auto mix = [&](int level, int sourceLevel) {
                return std::clamp(int(float(level) * share + float(sourceLevel) * sourceShare + 0.5f), 0, 255);
            };
            line[x] = qRgba(mix(color.r, qRed(source)), mix(color.g, qGreen(source)), mix(color.b, qBlue(source)),
                            mix(255, qAlpha(source)));
        }
    }
}

// Each pixel the kernel's weighted sum of the straight colours around it, divided and biased;
// samples past the picture's edge repeat the edge when clamped, else are the filter's colour.
void applyConvolution(QImage &picture, const swf::FilterParameters &filter)
{
    const int columns = filter.columns;
    const int rows = filter.rows;
    if (columns <= 0 || rows <= 0 || filter.kernel.size() < size_t(columns) * size_t(rows))
        return;
    const QImage source = picture.copy();
    const QRgb outside =
        qRgba(filter.defaultColor.r, filter.defaultColor.g, filter.defaultColor.b, filter.defaultColor.a);
    const float divisor = filter.divisor == 0 ? 1 : filter.divisor;
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::array<float, 4> sum{};
            for (int j = 0; j < rows; ++j) {
                for (int i = 0; i < columns; ++i) {
                    int sx = x + i - columns / 2;
                    int sy = y + j - rows / 2;
                    QRgb sample = outside;
                    if (filter.clamp || (sx >= 0 && sx < width && sy >= 0 && sy < height)) {
                        sx = std::clamp(sx, 0, width - 1);
                        sy = std::clamp(sy, 0, height - 1);
                        sample = qUnpremultiply(reinterpret_cast<const QRgb *>(source.constScanLine(sy))[sx]);
                    }
                    const float weight = filter.kernel[size_t(j * columns + i)];
                    sum[0] += weight * float(qRed(sample));
                    sum[1] += weight * float(qGreen(sample));
                    sum[2] += weight * float(qBlue(sample));
                    sum[3] += weight * float(qAlpha(sample));
                }
            }
            const auto level = [&](float value) {
                return std::clamp(int(std::lround(value / divisor + filter.bias)), 0, 255);
            };
            const int alpha = filter.preserveAlpha ? qAlpha(out[x]) : level(sum[3]);
            out[x] = qPremultiply(qRgba(level(sum[0]), level(sum[1]), level(sum[2]), alpha));
        }
    }
}

} // namespace

int blurReach(qreal size, int passes)
{
    const int count = passCount(passes);
    if (count == 0 || size <= 0)
        return 0;
    return int(std::ceil(passReach[size_t(count - 1)] * std::min(size, largestBlur) / 2));
}

QMargins filterMargins(const BitmapFilters &filters, qreal scale)
{
    QMargins margins;
    for (const swf::FilterParameters &filter : filters) {
        const int x = blurReach(filter.blurX * scale, filter.passes);
        const int y = blurReach(filter.blurY * scale, filter.passes);
        QMargins grown(x, y, x, y);
        const int dx = int(std::lround(std::cos(filter.angle) * filter.distance * scale));
        const int dy = int(std::lround(std::sin(filter.angle) * filter.distance * scale));
        if (filter.type == swf::FilterType::DropShadow && !filter.inner)
            grown += QMargins(std::max(0, -dx), std::max(0, -dy), std::max(0, dx), std::max(0, dy));
        // A bevel's two sides reach both ways; a gradient glow is given the same room.
        if (filter.type == swf::FilterType::Bevel || filter.type == swf::FilterType::GradientBevel ||
            filter.type == swf::FilterType::GradientGlow)
            grown += QMargins(std::abs(dx), std::abs(dy), std::abs(dx), std::abs(dy));
        // Inside the object, nothing reaches past it; a full bevel lies inside and out.
        if (filter.inner && !filter.onTop)
            grown = {};
        margins += grown;
    }
    return margins;
}

void boxBlur(QImage &picture, qreal sizeX, qreal sizeY, int passes)
{
    blurPlane({picture.bits(), picture.width(), picture.height(), picture.bytesPerLine(), 4}, sizeX, sizeY, passes);
}

void applyFilters(QImage &picture, const BitmapFilters &filters, qreal scale)
{
    for (const swf::FilterParameters &filter : filters) {
        switch (filter.type) {
        case swf::FilterType::Blur:
            boxBlur(picture, filter.blurX * scale, filter.blurY * scale, filter.passes);
            break;
        case swf::FilterType::DropShadow:
        case swf::FilterType::Glow:
            applyShadow(picture, filter, scale);
            break;
        case swf::FilterType::ColorMatrix:
            applyColorMatrix(picture, filter.matrix);
            break;
        case swf::FilterType::Convolution:
            applyConvolution(picture, filter);
            break;
        case swf::FilterType::Bevel:
        case swf::FilterType::GradientGlow:
        case swf::FilterType::GradientBevel:
            applyEdgeFilter(picture, filter, scale);
            break;
        default:
            break;
        }
    }
}

} // namespace render
