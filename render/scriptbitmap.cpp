/*
 * Carries out pixel operations on a premultiplied 32-bit QImage whose callers speak unmultiplied
 * colours. A typical operation clips its area first, unmultiplies the pixels it reads, computes on
 * levels of 0 to 255 and converts the result back through stored(), which also keeps the alpha of
 * an opaque bitmap at 255. Operations that only move or compare whole pixels skip the conversion
 * and work on the stored values. Where one bitmap is both read and written, the reads go through a
 * copy, so that a pixel already written is not read again as input. perlinNoise() leaves a flag
 * behind that drawable() consults later.
 */
#include "render/scriptbitmap.h"

#include "render/turbulence.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

// The cast keeps the low eight bits after the shift, so no mask is needed.
quint8 channel(quint32 argb, int shift) { return quint8(argb >> shift); }

// Each level must already lie in 0 to 255: nothing is masked here, and a larger value would spill
// into the channel above it.
quint32 argbOf(int a, int r, int g, int b)
{
    return quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// Source over destination on premultiplied pixels, what shows through rounded down.
quint32 blendOver(quint32 destination, quint32 source)
{
    // The same share applies to all four channels, alpha included. Source alpha 128 leaves 127:
    // over an opaque white pixel, a source level of 128 gives 128 + 255 * 127 / 255 = 255.
    const int keep = 255 - channel(source, 24);
    int out[4];
    for (int i = 0; i < 4; ++i) {
        const int shift = 24 - 8 * i;
        // The limit matters for a source level above its own alpha, as perlinNoise() can store:
        // the sum could pass 255 and run into the next channel.
        out[i] = std::min(255, channel(source, shift) + channel(destination, shift) * keep / 255);
    }
    return argbOf(out[0], out[1], out[2], out[3]);
}

// Park and Miller's generator, which noise() draws from.
class LehmerRandom
{
public:
    // A state of 0 would yield 0 for good, which is why noise() turns zero and negative seeds into
    // positive ones.
    explicit LehmerRandom(quint32 seed) : m_state(seed) {}
    quint32 next()
    {
        // The product needs 64 bits: a state near 2^31 times 16807 does not fit in 32, and a
        // wrapped product would give another sequence.
        m_state = quint32((quint64(m_state) * 16807) % 2147483647);
        return m_state;
    }
    // Both ends are included: low 10 and high 12 give 10 + next() % 3. Each call uses up one
    // number of the sequence.
    quint8 between(quint8 low, quint8 high) { return quint8(low + next() % (quint32(high - low) + 1)); }

private:
    quint32 m_state;
};

// pixelDissolve's order: one round of a Feistel network over the pixel indices, with an even number of bits.
int feistelBits(quint32 length)
{
    // Counts the bits of the highest index, length - 1, and rounds up to even so that feistel()
    // can split them into equal halves. For 100 pixels, 99 takes 7 bits, which become 8. The
    // maximum with 2 keeps the result at 2 or more.
    int bits = 0;
    for (quint32 rest = std::max<quint32>(length, 2) - 1; rest > 0; rest /= 2)
        ++bits;
    return bits + bits % 2;
}

// Maps the numbers below 2^bits one to one onto themselves: the low half stays, and the high half
// is XORed with a value made from the low half alone, which can be undone. With 4 bits, index 6
// has low 2 and high 1; mixed is (4 + 1) % 4 = 1, so the result is 2.
quint32 feistel(quint32 index, int bits)
{
    const int half = bits / 2;
    const quint32 low = index & ((1u << half) - 1);
    const quint32 high = index >> half;
    const quint32 mixed = (low * low + 1) % (1u << half);
    return (high ^ mixed) << half | low;
}

// The operands are compared as whole unsigned numbers, so for a less or greater test alpha weighs
// most, then red, green and blue.
bool compare(ScriptBitmap::Comparison comparison, quint32 a, quint32 b)
{
    switch (comparison) {
    case ScriptBitmap::Comparison::Less:
        return a < b;
    case ScriptBitmap::Comparison::LessOrEqual:
        return a <= b;
    case ScriptBitmap::Comparison::Greater:
        return a > b;
    case ScriptBitmap::Comparison::GreaterOrEqual:
        return a >= b;
    case ScriptBitmap::Comparison::Equal:
        return a == b;
    case ScriptBitmap::Comparison::NotEqual:
        return a != b;
    }
    return false;
}

// Flash counts a threshold of 0 as 1: a fully transparent pixel never hits.
int hitLevel(int alphaThreshold) { return std::max(alphaThreshold, 1); }

} // namespace

// Rounding to the nearest level loses detail, more so at low alpha: at alpha 128 a level of 200 is
// kept as 100 and comes back as 199, and at alpha 1 a level of 100 becomes 0.
quint32 premultiplied(quint32 argb)
{
    const int alpha = channel(argb, 24);
    const double a = alpha / 255.0;
    return argbOf(alpha, int(std::round(channel(argb, 16) * a)), int(std::round(channel(argb, 8) * a)),
                  int(std::round(channel(argb, 0) * a)));
}

quint32 unmultiplied(quint32 argb)
{
    const int alpha = channel(argb, 24);
    // With no alpha the colour is gone, and the division below would be by zero.
    if (alpha == 0)
        return 0;
    const double a = alpha / 255.0;
    // The limit catches levels stored above their alpha: 200 at alpha 100 would come out as 510.
    const auto level = [a](quint8 value) { return std::min(255, int(std::round(value / a))); };
    return argbOf(alpha, level(channel(argb, 16)), level(channel(argb, 8)), level(channel(argb, 0)));
}

ScriptBitmap::ScriptBitmap(int width, int height, bool transparent, quint32 fill)
    : m_image(width, height, QImage::Format_ARGB32_Premultiplied), m_transparent(transparent)
{
    // Filling with a number writes it as the raw pixel, so the colour has to be converted
    // beforehand.
    m_image.fill(stored(fill));
}

// An opaque bitmap ignores the alpha given and leaves the colour unscaled: 0x80FF0000 is kept as
// 0xFFFF0000, where a transparent bitmap keeps 0x80800000.
quint32 ScriptBitmap::stored(quint32 argb) const { return m_transparent ? premultiplied(argb) : argb | 0xFF000000u; }

// Negative positions cut from the left and top, and the cut moves both rectangles alike. With a
// target 10 wide, a source 8 wide, to.x -2, from.x 0 and width 8, left is 2 and right is 8: the
// source's columns 2 to 7 land on the target's columns 0 to 5.
std::pair<QRect, QRect> ScriptBitmap::overlap(const QSize &target, QPoint to, const QSize &source, QPoint from,
                                              QSize size)
{
    // In the rectangle's own coordinates: what lies inside it, inside the target and inside the source.
    const int left = std::max({0, -to.x(), -from.x()});
    const int top = std::max({0, -to.y(), -from.y()});
    const int right = std::min({size.width(), target.width() - to.x(), source.width() - from.x()});
    const int bottom = std::min({size.height(), target.height() - to.y(), source.height() - from.y()});
    if (right <= left || bottom <= top)
        return {};
    const QSize common(right - left, bottom - top);
    return {QRect(to + QPoint(left, top), common), QRect(from + QPoint(left, top), common)};
}

QImage ScriptBitmap::drawable() const
{
    // Handing out the image itself is cheap, since QImage shares its data until one side writes;
    // the clamping below needs a deep copy so that the stored levels survive.
    if (!m_levelsAboveAlpha)
        return m_image;
    QImage clamped = m_image.copy();
    for (int y = 0; y < clamped.height(); ++y) {
        auto *pixels = reinterpret_cast<quint32 *>(clamped.scanLine(y));
        for (int x = 0; x < clamped.width(); ++x) {
            const int alpha = channel(pixels[x], 24);
            pixels[x] =
                argbOf(alpha, std::min<int>(channel(pixels[x], 16), alpha), std::min<int>(channel(pixels[x], 8), alpha),
                       std::min<int>(channel(pixels[x], 0), alpha));
        }
    }
    return clamped;
}

// A colour may read back changed: 0x80C80000 written to a transparent bitmap is stored as
// 0x80640000 and returned as 0x80C70000.
quint32 ScriptBitmap::pixel32(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    return unmultiplied(row(y)[x]);
}

void ScriptBitmap::setPixel32(int x, int y, quint32 argb)
{
    if (x >= 0 && y >= 0 && x < width() && y < height())
        row(y)[x] = stored(argb);
}

void ScriptBitmap::setPixel(int x, int y, quint32 rgb)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    // Alpha is the same in stored and unmultiplied form, so it can be taken straight from the
    // stored pixel. Where it is 0, stored() reduces the new colour to 0 as well.
    const quint32 alpha = m_transparent ? row(y)[x] & 0xFF000000u : 0xFF000000u;
    row(y)[x] = stored(alpha | (rgb & 0xFFFFFFu));
}

void ScriptBitmap::fillRect(const QRect &rect, quint32 argb)
{
    // An area wholly outside comes out as an empty rectangle whose bottom lies above its top, so
    // the loop does not run. right() is the last column inside, hence the + 1 for the end pointer.
    const QRect area = rect & m_image.rect();
    const quint32 value = stored(argb);
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill(row(y) + area.left(), row(y) + area.right() + 1, value);
}

bool ScriptBitmap::floodFill(int x, int y, quint32 argb)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return false;
    const quint32 expected = row(y)[x];
    const quint32 replacement = stored(argb);
    // Besides reporting that nothing changes, this keeps the loop below finite: it tells painted
    // pixels from unpainted ones by their value, and would push neighbours forever if both were
    // equal.
    if (expected == replacement)
        return false;
    // An explicit stack instead of recursion, so a large area cannot exhaust the call stack. Only
    // the four direct neighbours are followed, so the fill does not pass through a diagonal gap.
    std::vector<QPoint> pending{{x, y}};
    while (!pending.empty()) {
        const QPoint at = pending.back();
        pending.pop_back();
        quint32 &pixel = row(at.y())[at.x()];
        // A pixel can be pushed by several neighbours before it is taken; later visits find it
        // painted and stop here, as do visits to pixels of another colour.
        if (pixel != expected)
            continue;
        pixel = replacement;
        if (at.x() > 0)
            pending.emplace_back(at.x() - 1, at.y());
        if (at.y() > 0)
            pending.emplace_back(at.x(), at.y() - 1);
        if (at.x() < width() - 1)
            pending.emplace_back(at.x() + 1, at.y());
        if (at.y() < height() - 1)
            pending.emplace_back(at.x(), at.y() + 1);
    }
    return true;
}

void ScriptBitmap::noise(qint32 seed, quint8 low, quint8 high, int channels, bool grayscale)
{
    // Seed 0 becomes 1 and -5 becomes 6. The negation is done in 64 bits because the lowest 32-bit
    // number has no positive counterpart.
    LehmerRandom random(seed <= 0 ? quint32(-qint64(seed) + 1) : quint32(seed));
    const bool alpha = m_transparent && (channels & 8);
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            int levels[4] = {0, 0, 0, 255}; // red, green, blue, alpha
            // The order of the draws decides the picture: red, green, blue, then alpha, pixel by
            // pixel along the rows. Channels left out draw no number, so the same seed gives other
            // levels when the set of channels changes. Grayscale takes one draw for all three
            // colours, whatever colour channels are asked for.
            if (grayscale) {
                levels[0] = levels[1] = levels[2] = random.between(low, high);
            } else {
                for (int i = 0; i < 3; ++i) {
                    if (channels & (1 << i))
                        levels[i] = random.between(low, high);
                }
            }
            if (alpha)
                levels[3] = random.between(low, high);
            row(y)[x] = stored(argbOf(levels[3], levels[0], levels[1], levels[2]));
        }
    }
}

// Flash's conversion of the sums to levels, rounding before halving for fractal noise; Flash stores
// the levels as they are, unmultiplied.
void ScriptBitmap::perlinNoise(const PerlinNoise &noise)
{
    m_levelsAboveAlpha = m_transparent;
    const Turbulence turbulence(noise.seed);
    // A base of 0 gives frequency 0 instead of a division by zero.
    const QPointF frequency(noise.base.x() == 0 ? 0 : 1 / noise.base.x(), noise.base.y() == 0 ? 0 : 1 / noise.base.y());
    const QSizeF tile(width(), height());
    const auto sum = [&](int channel, int x, int y) {
        return turbulence.at(channel, QPointF(x, y), frequency, noise.octaves, noise.fractal, noise.stitch, {}, tile,
                             noise.offsets);
    };
    // Fractal sums run around zero: 0 gives (255 + 0.5) / 2 = 127.75, cut to 127. Other sums start
    // at zero: 0.5 gives 127.5 + 0.5 = 128. NaN is caught first, because clamp() would let it
    // through and its conversion to int is undefined.
    const auto level = [&](double value) {
        const double scaled = noise.fractal ? (value * 255 + 255 + 0.5) / 2 : value * 255 + 0.5;
        return std::isnan(scaled) ? 0 : int(std::clamp(scaled, 0.0, 255.0));
    };
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            // Stand for channels not asked for: in both modes level() turns -1 into 0 and 1 into
            // 255, so they end up black and opaque.
            double values[4] = {-1, -1, -1, 1}; // red, green, blue, alpha
            if (noise.grayscale) {
                values[0] = values[1] = values[2] = sum(0, x, y);
                if (noise.channels & 8)
                    values[3] = sum(1, x, y);
            } else {
                // The channels asked for take the gradient sets in turn, skipping none.
                int set = 0;
                // With channels 5, red takes set 0 and blue takes set 1.
                for (int c = 0; c < 4; ++c) {
                    if (noise.channels & (1 << c))
                        values[c] = sum(set++, x, y);
                }
            }
            const int alpha = m_transparent ? level(values[3]) : 255;
            row(y)[x] = argbOf(alpha, level(values[0]), level(values[1]), level(values[2]));
        }
    }
}

// Clips once and then hands over raw stored pixels, so `apply` does its own converting. The source
// pixel is passed by value and the target pixel by reference; it is not called at all when nothing
// overlaps.
template <typename Apply>
void ScriptBitmap::forOverlap(const ScriptBitmap &source, const QRect &rect, QPoint to, Apply apply)
{
    const auto [target, from] = overlap(m_image.size(), to, source.m_image.size(), rect.topLeft(), rect.size());
    if (target.isEmpty())
        return;
    // Read through a copy when the areas of one bitmap overlap.
    const QImage read = &source == this ? m_image.copy() : source.m_image;
    for (int y = 0; y < target.height(); ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(read.constScanLine(from.top() + y)) + from.left();
        quint32 *out = row(target.top() + y) + target.left();
        for (int x = 0; x < target.width(); ++x)
            apply(in[x], out[x]);
    }
}

void ScriptBitmap::copyPixels(const ScriptBitmap &source, const QRect &rect, QPoint to, bool mergeAlpha)
{
    const auto [target, from] = overlap(m_image.size(), to, source.m_image.size(), rect.topLeft(), rect.size());
    if (target.isEmpty())
        return;
    // An opaque source lets nothing show through, so plain copying does. An opaque target cannot
    // hold a partial alpha, so a transparent source is blended onto it even without `mergeAlpha`.
    const bool blend = source.m_transparent && (mergeAlpha || !m_transparent);
    // Copying an area onto itself changes nothing unless it blends, which makes translucent pixels
    // denser.
    if (!blend && &source == this && target == from)
        return;
    // Read through a copy when the areas of one bitmap overlap.
    const QImage copy = &source == this ? m_image.copy(from) : QImage();
    // The copy holds only the `from` area and starts at (0, 0), so positions in it are shifted by
    // that area's corner. Another bitmap is read in its own coordinates.
    const QPoint origin = &source == this ? from.topLeft() : QPoint();
    const QImage &read = &source == this ? copy : source.m_image;
    for (int y = 0; y < target.height(); ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(read.constScanLine(from.top() - origin.y() + y)) +
                         (from.left() - origin.x());
        quint32 *out = row(target.top() + y) + target.left();
        for (int x = 0; x < target.width(); ++x) {
            quint32 pixel = blend ? blendOver(out[x], in[x]) : in[x];
            if (!m_transparent)
                pixel |= 0xFF000000u;
            out[x] = pixel;
        }
    }
}

void ScriptBitmap::copyPixelsThrough(const ScriptBitmap &source, const QRect &rect, QPoint to,
                                     const ScriptBitmap &alpha, QPoint alphaAt, bool mergeAlpha)
{
    // Without this shortcut a transparent bitmap's alpha would be multiplied by itself: 128 would
    // drop to 128 * 128 >> 8 = 64.
    if (&source == &alpha && alphaAt == rect.topLeft())
        return copyPixels(source, rect, to, mergeAlpha);
    // Either bitmap may be this one, and the loop writes while it reads, so both are copied first.
    const QImage sourcePixels = source.m_image.copy();
    const QImage alphaPixels = alpha.m_image.copy();
    const auto inside = [](const QImage &image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height();
    };
    const auto at = [](const QImage &image, int x, int y) {
        return reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
    };
    const QRect area = rect & sourcePixels.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Target and alpha positions count from the corner of the uncut `rect`, so the three
            // bitmaps stay aligned even when the rectangle begins outside the source.
            const int tx = x - rect.left() + to.x();
            const int ty = y - rect.top() + to.y();
            const int ax = x - rect.left() + alphaAt.x();
            const int ay = y - rect.top() + alphaAt.y();
            if (!inside(m_image, tx, ty) || !inside(sourcePixels, x, y) || !inside(alphaPixels, ax, ay))
                continue;
            const quint32 pixel = at(sourcePixels, x, y);
            int level = source.m_transparent ? channel(pixel, 24) : 255;
            // An opaque alpha bitmap leaves the source's own alpha in force. With an opaque source
            // the alpha bitmap's level is taken as it is; with both transparent they are
            // multiplied and shifted, so that 255 and 255 give 254.
            if (alpha.m_transparent)
                level = source.m_transparent ? (channel(at(alphaPixels, ax, ay), 24) * level) >> 8
                                             : channel(at(alphaPixels, ax, ay), 24);
            // The colour is freed from the source's alpha before the new one is applied; scaling
            // the stored levels again would darken it twice.
            const quint32 drawn = premultiplied((unmultiplied(pixel) & 0xFFFFFFu) | quint32(level) << 24);
            quint32 &out = row(ty)[tx];
            out = mergeAlpha || !m_transparent ? blendOver(out, drawn) : drawn;
        }
    }
}

int ScriptBitmap::pixelDissolve(const ScriptBitmap &source, const QRect &rect, QPoint to, int seed, int count,
                                quint32 fill)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return 0;
    const auto [target, from] = overlap(m_image.size(), to, source.m_image.size(), rect.topLeft(), rect.size());
    if (target.isEmpty())
        return 0;
    const quint32 length = quint32(target.width()) * quint32(target.height());
    const quint32 value = stored(fill);
    // `index` counts the clipped area's pixels row by row. Between two bitmaps the stored pixel is
    // copied unblended.
    const auto write = [&](quint32 index) {
        const int x = int(index % quint32(target.width()));
        const int y = int(index / quint32(target.width()));
        row(target.top() + y)[target.left() + x] =
            &source == this ? value : source.row(from.top() + y)[from.left() + x];
    };
    // Flash always writes the first pixel, then `count` more in its order.
    write(0);
    // The period is a power of two no smaller than the area, so one round of `raw` reaches each
    // pixel once. A 2 by 2 area has 2 bits and period 4: from seed 0 the steps give 1, 0, 3, 2,
    // and since 0 is skipped, the pixels follow in the order 1, 3, 2.
    const int bits = feistelBits(length);
    const quint32 period = 1u << bits;
    // A negative seed wraps to a large unsigned number, which the next step brings back below the
    // period, a divisor of 2^32: seed -1 goes on with 0.
    quint32 raw = quint32(seed % qint64(period));
    const qint64 pixels = std::min<qint64>(count, length);
    for (qint64 i = 0; i < pixels; ++i) {
        quint32 index = 0;
        // Skips pixel 0, already written, and numbers beyond the area, which occur as the period
        // may exceed the length. A single pixel has no other index to look for, and `tries` bounds
        // the search.
        for (quint32 tries = 0; (index == 0 || index >= length) && length != 1 && tries <= period + 2; ++tries) {
            raw = (raw + 1) % period;
            index = feistel(raw, bits);
        }
        write(index < length ? index : 0);
    }
    // The position in the round, not the pixel index: passed back as `seed` with the same area, it
    // resumes where this call stopped.
    return int(raw);
}

int ScriptBitmap::threshold(const ScriptBitmap &source, const QRect &rect, QPoint to, Comparison comparison,
                            quint32 value, quint32 color, quint32 mask, bool copySource)
{
    // Both sides are masked alike, so mask 0xFF000000 with Less and value 0x80000000 passes the
    // pixels with alpha below 128. The mask does not apply to `color`, which is written whole.
    const quint32 masked = value & mask;
    const quint32 written = stored(color);
    int passed = 0;
    forOverlap(source, rect, to, [&](quint32 in, quint32 &out) {
        if (compare(comparison, unmultiplied(in) & mask, masked)) {
            out = written;
            ++passed;
        } else if (copySource) {
            // The stored pixel is taken over unconverted; on an opaque target only its alpha is
            // raised, so a translucent colour appears as if over black.
            out = m_transparent ? in : in | 0xFF000000u;
        }
    });
    return passed;
}

void ScriptBitmap::colorTransform(const QRect &rect, const std::array<int, 4> &multipliers,
                                  const std::array<int, 4> &offsets)
{
    // Flash leaves the pixels alone for a transform that only raises alpha.
    if (multipliers[0] == 256 && multipliers[1] == 256 && multipliers[2] == 256 && multipliers[3] >= 256 &&
        offsets == std::array<int, 4>{})
        return;
    const QRect area = rect & m_image.rect();
    // `i` follows the arrays' order of red, green, blue, alpha, while `shift` finds the channel in
    // the pixel. Level 200 with multiplier 128 and offset -120 gives 100 - 120 = -20, clamped to
    // 0.
    const auto apply = [&](quint32 argb, int i, int shift) {
        return std::clamp(((channel(argb, shift) * multipliers[size_t(i)]) >> 8) + offsets[size_t(i)], 0, 255);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 pixel = unmultiplied(row(y)[x]);
            row(y)[x] =
                stored(argbOf(apply(pixel, 3, 24), apply(pixel, 0, 16), apply(pixel, 1, 8), apply(pixel, 2, 0)));
        }
    }
}

void ScriptBitmap::scroll(int dx, int dy)
{
    // A shift by the full width or height leaves no pixel inside, so nothing moves. The widening
    // to 64 bits keeps abs() defined for the lowest int.
    if ((dx == 0 && dy == 0) || std::abs(qint64(dx)) >= width() || std::abs(qint64(dy)) >= height())
        return;
    const QImage before = m_image.copy();
    // The bitmap is both source and target here: at width 5, dx 2 moves columns 0 to 2 onto 2 to
    // 4, and columns 0 and 1 stay as they were.
    const auto [target, from] = overlap(m_image.size(), QPoint(dx, dy), m_image.size(), QPoint(), m_image.size());
    for (int y = 0; y < target.height(); ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(before.constScanLine(from.top() + y)) + from.left();
        std::copy(in, in + target.width(), row(target.top() + y) + target.left());
    }
}

void ScriptBitmap::copyChannel(const ScriptBitmap &source, const QRect &rect, QPoint to, int sourceChannel,
                               int targetChannel)
{
    const auto shiftOf = [](int channel) -> std::optional<int> {
        switch (channel) {
        case 1:
            return 16;
        case 2:
            return 8;
        case 4:
            return 0;
        case 8:
            return 24;
        default:
            return std::nullopt;
        }
    };
    const std::optional<int> from = shiftOf(sourceChannel);
    const std::optional<int> into = shiftOf(targetChannel);
    // An unknown target channel leaves the bitmap alone, whereas an unknown source channel counts
    // as level 0 and clears the target channel.
    if (!into)
        return;
    forOverlap(source, rect, to, [&](quint32 in, quint32 &out) {
        const quint32 level = from ? (unmultiplied(in) >> *from) & 0xFF : 0;
        // The other three channels are kept in unmultiplied form, so a new alpha rescales them. A
        // pixel that had alpha 0 has no colour left and turns black when its alpha is raised; on
        // an opaque bitmap stored() overrides the alpha written.
        out = stored((unmultiplied(out) & ~(0xFFu << *into)) | level << *into);
    });
}

void ScriptBitmap::merge(const ScriptBitmap &source, const QRect &rect, QPoint to,
                         const std::array<int, 4> &multipliers)
{
    forOverlap(source, rect, to, [&](quint32 in, quint32 &out) {
        const quint32 from = unmultiplied(in);
        const quint32 onto = unmultiplied(out);
        const auto mix = [&](int i, int shift) {
            // Limited to 0 to 256 so that the two weights are never negative: 0 keeps the target
            // and 256 takes the source. With 64, source 200 and target 100 give (12800 + 19200) /
            // 256 = 125.
            const int m = std::clamp(multipliers[size_t(i)], 0, 256);
            return (channel(from, shift) * m + channel(onto, shift) * (256 - m)) / 256;
        };
        out = stored(argbOf(mix(3, 24), mix(0, 16), mix(1, 8), mix(2, 0)));
    });
}

void ScriptBitmap::paletteMap(const ScriptBitmap &source, const QRect &rect, QPoint to,
                              const std::array<std::array<quint32, 256>, 4> &tables)
{
    forOverlap(source, rect, to, [&](quint32 in, quint32 &out) {
        const quint32 from = unmultiplied(in);
        // A plain 32-bit sum, in which a channel passing 255 carries into the next: 0x80 and 0x80
        // in blue add one to green. Table entries are whole colours, so any table can feed any
        // channel.
        out = premultiplied(tables[0][channel(from, 16)] + tables[1][channel(from, 8)] + tables[2][channel(from, 0)] +
                            tables[3][channel(from, 24)]);
    });
}

QRect ScriptBitmap::colorBounds(quint32 mask, quint32 color, bool findColor) const
{
    // The corners start crossed over, so the first match sets all four. With no match right and
    // bottom stay 0 and the test below returns an empty rectangle.
    int left = width(), top = height(), right = 0, bottom = 0;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            // `color` itself is not masked, so it can match only if it has no bits outside `mask`.
            if (((row(y)[x] & mask) == color) != findColor)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    // Flash counts a match at (0, 0) alone as none.
    if (right == 0 && bottom == 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::optional<ScriptBitmap> ScriptBitmap::difference(const ScriptBitmap &other) const
{
    // Starts fully transparent, so pixels that are equal in both need no writing.
    ScriptBitmap result(width(), height(), true, 0);
    bool different = false;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            const quint32 mine = unmultiplied(row(y)[x]);
            const quint32 theirs = unmultiplied(other.row(y)[x]);
            if (mine == theirs)
                continue;
            different = true;
            // Differences wrap around at 256: 10 minus 20 gives 246.
            const auto minus = [&](int shift) { return (channel(mine, shift) - channel(theirs, shift)) & 0xFF; };
            // The colours' differences, opaque; or where only alpha differs, that difference in every channel.
            const quint32 pixel = (mine & 0xFFFFFFu) != (theirs & 0xFFFFFFu)
                                      ? argbOf(0xFF, minus(16), minus(8), minus(0))
                                      : argbOf(minus(24), minus(24), minus(24), minus(24));
            result.row(y)[x] = pixel; // valid premultiplied as it is
        }
    }
    if (!different)
        return std::nullopt;
    return result;
}

bool ScriptBitmap::hitPoint(QPoint at, int alphaThreshold) const
{
    if (at.x() < 0 || at.y() < 0 || at.x() >= width() || at.y() >= height())
        return false;
    // Only alpha matters, and premultiplying does not change it, so the stored pixel is tested
    // directly.
    return int(channel(row(at.y())[at.x()], 24)) >= hitLevel(alphaThreshold);
}

bool ScriptBitmap::hitRect(const QRect &rect, int alphaThreshold) const
{
    const QRect area = rect & m_image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (int(channel(row(y)[x], 24)) >= hitLevel(alphaThreshold))
                return true;
        }
    }
    return false;
}

bool ScriptBitmap::hitBitmap(QPoint at, int alphaThreshold, const ScriptBitmap &other, QPoint otherAt,
                             int otherThreshold) const
{
    // The other bitmap's corner in this one's coordinates. With this one at (10, 10) and the other
    // at (15, 10) it is (5, 0), so column 7 here lies over column 2 there.
    const QPoint offset = otherAt - at;
    const QRect mine = m_image.rect() & other.m_image.rect().translated(offset);
    for (int y = mine.top(); y <= mine.bottom(); ++y) {
        for (int x = mine.left(); x <= mine.right(); ++x) {
            // Both pixels of a pair must reach their own threshold; the first such pair ends the
            // search.
            if (int(channel(row(y)[x], 24)) >= hitLevel(alphaThreshold) &&
                int(channel(other.row(y - offset.y())[x - offset.x()], 24)) >= hitLevel(otherThreshold))
                return true;
        }
    }
    return false;
}

} // namespace render
