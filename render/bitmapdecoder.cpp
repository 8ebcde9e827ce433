/*
 * Turns a movie's bitmaps into premultiplied 32-bit images, with a null QImage as the answer when
 * one cannot be decoded. Lossless bitmaps are inflated and then unpacked by one of three pixel
 * readers. JPEG data first passes through repairJpeg(), which rewrites the marker sequence, and
 * then through readImage(), which other image formats enter directly. Both routes test the
 * dimensions with bitmapSizeAllowed() before the pixels are unpacked.
 */
#include "render/bitmapdecoder.h"

#include "swf/bitmap.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace render {

namespace {

constexpr quint8 markerPrefix = 0xFF;
constexpr quint8 startOfImage = 0xD8;
constexpr quint8 endOfImage = 0xD9;

quint8 byteAt(QByteArrayView data, qsizetype i) { return static_cast<quint8>(data[i]); }

// Frame headers (SOF0-15) end the table section; C4 (DHT), C8 (JPG) and CC (DAC) share the range.
bool isFrameHeader(quint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// These markers stand alone; reading a length after one would take the next marker's bytes for a
// size and lose the segment boundaries.
bool hasNoLength(quint8 marker)
{
    return marker == startOfImage || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Premultiplied pixels with a colour above their alpha are not valid for Qt's blending.
QRgb clampedPremultiplied(int a, int r, int g, int b)
{
    // With alpha 128, a red of 200 becomes 128 and a red of 90 stays.
    return qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
}

// Scales 0..31 to 0..255, rounded to the nearest: 1 gives 270 / 31 = 8, 16 gives 132 and 31 gives
// 255.
int expand5(int c) { return (c * 255 + 15) / 31; }

QImage decodeColorMapped(const swf::DefineBitsLossless &bitmap, const QByteArray &pixels)
{
    const int entrySize = bitmap.hasAlpha() ? 4 : 3;
    // The colour table comes first in the inflated data, and the rows of indexes follow it.
    const qsizetype tableBytes = qsizetype(bitmap.colorTableSize) * entrySize;
    const qsizetype rowBytes = bitmap.rowBytes();
    if (pixels.size() < tableBytes + rowBytes * bitmap.height)
        return {};
    // All 256 entries exist whatever the table's size, so any index byte stays in range; one past
    // the stored colours gives transparent, or black without alpha.
    QList<QRgb> table(256, bitmap.hasAlpha() ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0));
    for (int i = 0; i < bitmap.colorTableSize; ++i) {
        const auto *entry = reinterpret_cast<const uchar *>(pixels.constData()) + i * entrySize;
        // Alpha is the last byte of a table entry, whereas decodeRgb32() finds it first in each
        // pixel.
        table[i] = bitmap.hasAlpha() ? clampedPremultiplied(entry[3], entry[0], entry[1], entry[2])
                                     : qRgb(entry[0], entry[1], entry[2]);
    }
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied);
    const auto *row = reinterpret_cast<const uchar *>(pixels.constData()) + tableBytes;
    // Rows advance by rowBytes rather than by width, so padding at a row's end is stepped over.
    for (int y = 0; y < bitmap.height; ++y, row += rowBytes) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x)
            out[x] = table[row[x]];
    }
    return image;
}

QImage decodeRgb15(const swf::DefineBitsLossless &bitmap, const QByteArray &pixels)
{
    const qsizetype rowBytes = bitmap.rowBytes();
    if (pixels.size() < rowBytes * bitmap.height)
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied);
    const auto *row = reinterpret_cast<const uchar *>(pixels.constData());
    for (int y = 0; y < bitmap.height; ++y, row += rowBytes) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            // The high byte comes first and the top bit is ignored: 0x7C 0x00 gives red 31, hence
            // 255, with green and blue 0.
            const int v = (row[2 * x] << 8) | row[2 * x + 1];
            out[x] = qRgb(expand5((v >> 10) & 0x1F), expand5((v >> 5) & 0x1F), expand5(v & 0x1F));
        }
    }
    return image;
}

QImage decodeRgb32(const swf::DefineBitsLossless &bitmap, const QByteArray &pixels)
{
    const qsizetype rowBytes = bitmap.rowBytes();
    if (pixels.size() < rowBytes * bitmap.height)
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied);
    const auto *row = reinterpret_cast<const uchar *>(pixels.constData());
    for (int y = 0; y < bitmap.height; ++y, row += rowBytes) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            const uchar *p = row + 4 * x;
            out[x] = bitmap.hasAlpha() ? clampedPremultiplied(p[0], p[1], p[2], p[3]) : qRgb(p[1], p[2], p[3]);
        }
    }
    return image;
}

QImage readImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked of the reader before read(), so an oversized image is turned away without
    // decoding its pixels.
    const QSize size = reader.size();
    if (!size.isValid() || !bitmapSizeAllowed(size.width(), size.height()))
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool isJpeg(QByteArrayView data)
{
    return data.size() >= 2 && byteAt(data, 0) == markerPrefix &&
           (byteAt(data, 1) == startOfImage || byteAt(data, 1) == endOfImage);
}

// The alpha plane is applied to colours that should already be premultiplied; colours above
// their alpha are clamped, as Flash does for such movies.
void applyAlphaPlane(QImage &image, QByteArrayView zlibAlpha)
{
    swf::DefineBitsJpeg bits;
    bits.alphaData = zlibAlpha;
    // If the plane cannot be inflated the image keeps the alpha it has. The plane holds one byte
    // per pixel with no row padding, so a single pointer runs through all rows.
    const swf::Result<QByteArray> alpha = swf::inflateJpegAlpha(bits, image.width(), image.height());
    if (!alpha)
        return;
    const auto *a = reinterpret_cast<const uchar *>(alpha.value().constData());
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, ++a)
            line[x] = clampedPremultiplied(*a, qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
}

} // namespace

bool bitmapSizeAllowed(qint64 width, qint64 height)
{
    // The product is taken in 64 bits, and only once both sides are within their limit.
    return width > 0 && height > 0 && width <= maxBitmapSide && height <= maxBitmapSide &&
           width * height <= maxBitmapPixels;
}

QImage decodeLossless(const swf::DefineBitsLossless &bitmap)
{
    if (!bitmapSizeAllowed(bitmap.width, bitmap.height))
        return {};
    const swf::Result<QByteArray> pixels = swf::inflateLossless(bitmap);
    if (!pixels || pixels.value().size() < bitmap.inflatedSize())
        return {};
    switch (bitmap.format) {
    case swf::LosslessFormat::ColorMapped8:
        return decodeColorMapped(bitmap, pixels.value());
    case swf::LosslessFormat::Rgb15:
        return decodeRgb15(bitmap, pixels.value());
    case swf::LosslessFormat::Rgb32:
        return decodeRgb32(bitmap, pixels.value());
    }
    return {};
}

// Walks the segments up to the frame header and copies the rest unchanged, so scan data is never
// searched for markers. Start and end markers are added where the result lacks them.
QByteArray repairJpeg(QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size() + 2);
    qsizetype pos = 0;
    while (pos + 4 <= data.size() && byteAt(data, pos) == markerPrefix) {
        const quint8 marker = byteAt(data, pos + 1);
        // Drops an end marker directly followed by a start marker, as found where two streams were
        // joined; a decoder would otherwise stop at that end.
        if (marker == endOfImage && byteAt(data, pos + 2) == markerPrefix && byteAt(data, pos + 3) == startOfImage) {
            pos += 4;
            continue;
        }
        // A repeated FF is fill: one byte is skipped and the marker is read again from the next.
        if (marker == markerPrefix) {
            ++pos;
            continue;
        }
        if (isFrameHeader(marker))
            break;
        // The stored length counts its own two bytes but not the marker: 00 43 is 67, so the
        // segment takes 69 bytes. The minimum below clips a segment that runs past the data.
        const qsizetype length = hasNoLength(marker) ? 2 : 2 + ((byteAt(data, pos + 2) << 8) | byteAt(data, pos + 3));
        const qsizetype end = std::min(pos + length, data.size());
        out.append(data.sliced(pos, end - pos));
        pos = end;
    }
    out.append(data.sliced(pos));
    if (!out.startsWith("\xFF\xD8"))
        out.prepend("\xFF\xD8", 2);
    if (!out.endsWith("\xFF\xD9"))
        out.append("\xFF\xD9", 2);
    return out;
}

QImage decodeJpegWithTables(QByteArrayView tables, QByteArrayView data)
{
    QByteArray joined;
    joined.reserve(tables.size() + data.size());
    // Tables must come first, since the picture's scan refers to them; repairJpeg() then removes
    // the end and start markers at the joint.
    joined.append(tables);
    joined.append(data);
    return readImage(repairJpeg(joined));
}

QImage decodeEmbeddedImage(QByteArrayView data, QByteArrayView zlibAlpha)
{
    // isJpeg() also accepts data that begins with an end marker, which repairJpeg() can mend. For
    // other formats zlibAlpha is ignored and the image's own alpha stands.
    if (!isJpeg(data))
        return readImage(data.toByteArray());
    QImage image = readImage(repairJpeg(data));
    if (!image.isNull() && !zlibAlpha.isEmpty())
        applyAlphaPlane(image, zlibAlpha);
    return image;
}

} // namespace render
