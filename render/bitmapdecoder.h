#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace render {

// Bitmaps larger than Flash Player accepted are refused before anything is allocated.
inline constexpr int maxBitmapSide = 8191;
inline constexpr qint64 maxBitmapPixels = 16777215;
bool bitmapSizeAllowed(qint64 width, qint64 height);

// The pixel layouts of the lossless bitmap records.
enum class LosslessFormat {
    ColorMapped = 3,
    Rgb15 = 4,
    Rgb32 = 5,
};

struct LosslessBitmap
{
    int format = 0;
    int width = 0;
    int height = 0;
    int colorTableSize = 0; // entries in the colour table (the record stores this minus one)
    bool hasAlpha = false;  // the "2" variant: RGBA colour tables, premultiplied ARGB pixels
    QByteArrayView zlibData;
};

// Every decoder returns a Format_ARGB32_Premultiplied image, or a null image for data it refuses.
QImage decodeLossless(const LosslessBitmap &bitmap);

// DefineBits: the movie's shared JPEG tables glued to the image's own data.
QImage decodeJpegWithTables(QByteArrayView tables, QByteArrayView data);

// DefineBitsJPEG2/3: JPEG, PNG or GIF data; a JPEG may carry a zlib alpha plane of one byte per pixel.
QImage decodeEmbeddedImage(QByteArrayView data, QByteArrayView zlibAlpha = {});

// Removes the EOI+SOI marker pairs that old encoders left before the frame header (Flash skips
// them, standard decoders stop there) and appends a missing end marker.
QByteArray repairJpeg(QByteArrayView data);

} // namespace render
