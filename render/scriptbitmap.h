#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <array>
#include <optional>
#include <span>

namespace render {

// The pixels of a BitmapData as Flash keeps them: premultiplied ARGB, so that a colour with little
// alpha reads back changed. Colours in and out are unmultiplied 0xAARRGGBB; an opaque bitmap keeps
// every alpha at 255. Pixels outside read as 0 and are not written.
class ScriptBitmap final
{
public:
    ScriptBitmap(int width, int height, bool transparent, quint32 fill);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool transparent() const { return m_transparent; }
    // The pixels as stored; the cache key changes with every write.
    const QImage &image() const { return m_image; }
    // The pixels to draw: perlinNoise stores levels above their alpha, which drawing saturates as
    // Flash does where QPainter would wrap.
    QImage drawable() const;
    QImage &pixels() { return m_image; }
    qint64 byteSize() const { return m_image.sizeInBytes(); }

    quint32 pixel32(int x, int y) const;
    void setPixel32(int x, int y, quint32 argb);
    // The colour without its alpha; the pixel keeps the alpha it had.
    void setPixel(int x, int y, quint32 rgb);
    void fillRect(const QRect &rect, quint32 argb);
    // Fills the area of the pixel's colour around it; false when there is nothing to change.
    bool floodFill(int x, int y, quint32 argb);
    // Channels: 1 red, 2 green, 4 blue, 8 alpha, as BitmapDataChannel numbers them.
    void noise(qint32 seed, quint8 low, quint8 high, int channels, bool grayscale);
    // Perlin noise over the whole bitmap (render/turbulence.h), one octave offset per octave.
    struct PerlinNoise
    {
        QPointF base;
        int octaves = 0;
        qint64 seed = 0;
        bool stitch = false;
        bool fractal = false;
        int channels = 7;
        bool grayscale = false;
        std::span<const QPointF> offsets;
    };
    void perlinNoise(const PerlinNoise &noise);
    // The rectangle of `source` at `to`, blended over what is there when `mergeAlpha`. `source` may be
    // this bitmap.
    void copyPixels(const ScriptBitmap &source, const QRect &rect, QPoint to, bool mergeAlpha);
    // copyPixels with the alpha of `alpha`'s pixels at `alphaAt` on (multiplied into a transparent source's).
    void copyPixelsThrough(const ScriptBitmap &source, const QRect &rect, QPoint to, const ScriptBitmap &alpha,
                           QPoint alphaAt, bool mergeAlpha);
    // `count` pixels of the rectangle in Flash's pseudo-random order starting after `seed`, from
    // `source` or, when it is this bitmap, in `fill`. Returns the seed that goes on with the order.
    int pixelDissolve(const ScriptBitmap &source, const QRect &rect, QPoint to, int seed, int count, quint32 fill);
    // Pixels of the source rectangle whose masked colour passes the test against the masked threshold
    // take `color` at `to`; the others take the source's pixel when `copySource`. Returns how many passed.
    enum class Comparison { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };
    int threshold(const ScriptBitmap &source, const QRect &rect, QPoint to, Comparison comparison, quint32 value,
                  quint32 color, quint32 mask, bool copySource);
    // Each unmultiplied pixel of the rectangle as result = clamp(value * multiplier / 256 + offset), per
    // channel red, green, blue, alpha.
    void colorTransform(const QRect &rect, const std::array<int, 4> &multipliers, const std::array<int, 4> &offsets);
    // Moves the pixels by (dx, dy) in place; what they leave keeps its pixels.
    void scroll(int dx, int dy);
    // One channel of the source's rectangle into one channel at `to` (1 red, 2 green, 4 blue, 8 alpha).
    void copyChannel(const ScriptBitmap &source, const QRect &rect, QPoint to, int sourceChannel, int targetChannel);
    // The source's rectangle mixed into the pixels at `to`, per channel by a multiplier out of 256.
    void merge(const ScriptBitmap &source, const QRect &rect, QPoint to, const std::array<int, 4> &multipliers);
    // Each source channel's level looks up a colour in its table; the four colours' sum is the pixel.
    void paletteMap(const ScriptBitmap &source, const QRect &rect, QPoint to,
                    const std::array<std::array<quint32, 256>, 4> &tables);
    // The smallest rectangle holding every pixel whose stored colour masked is (or is not) `color`.
    QRect colorBounds(quint32 mask, quint32 color, bool findColor) const;
    // None when both hold the same colours; else Flash's difference picture. Both are of one size.
    std::optional<ScriptBitmap> difference(const ScriptBitmap &other) const;
    // Whether a pixel at or above the alpha threshold lies at the point, in the rectangle, or under an
    // opaque pixel of `other` placed at `otherAt` (this one at `at`).
    bool hitPoint(QPoint at, int alphaThreshold) const;
    bool hitRect(const QRect &rect, int alphaThreshold) const;
    bool hitBitmap(QPoint at, int alphaThreshold, const ScriptBitmap &other, QPoint otherAt, int otherThreshold) const;

    // The part of this bitmap `size` at `to` covers, and the same part of the source at `from`,
    // both cut to the pixels both have; empty when they have none.
    static std::pair<QRect, QRect> overlap(const QSize &target, QPoint to, const QSize &source, QPoint from,
                                           QSize size);

private:
    // apply(source pixel, target pixel) for each pixel the source's rectangle covers at `to`, as stored.
    template <typename Apply> void forOverlap(const ScriptBitmap &source, const QRect &rect, QPoint to, Apply apply);
    quint32 stored(quint32 argb) const;
    quint32 *row(int y) { return reinterpret_cast<quint32 *>(m_image.scanLine(y)); }
    const quint32 *row(int y) const { return reinterpret_cast<const quint32 *>(m_image.constScanLine(y)); }

    QImage m_image;
    bool m_transparent = true;
    bool m_levelsAboveAlpha = false;
};

// Flash's colour arithmetic on 0xAARRGGBB values, to premultiplied alpha and back.
quint32 premultiplied(quint32 argb);
quint32 unmultiplied(quint32 premultiplied);

} // namespace render
