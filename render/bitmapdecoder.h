#pragma once

#include "swf/bitmap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace render {

// Bitmaps larger than Flash Player accepted are refused before anything is allocated.
inline constexpr int maxBitmapSide = 8191;
inline constexpr qint64 maxBitmapPixels = 16777215;
bool bitmapSizeAllowed(qint64 width, qint64 height);

// Every decoder returns a Format_ARGB32_Premultiplied image, or a null image for data it refuses.
QImage decodeLossless(const swf::DefineBitsLossless &bits);

// DefineBits: the movie's shared JPEG tables glued to the image's own data.
QImage decodeJpegWithTables(QByteArrayView tables, QByteArrayView data);

// DefineBitsJPEG2/3: JPEG, PNG or GIF data; a JPEG may carry a zlib alpha plane of one byte per pixel.
QImage decodeEmbeddedImage(QByteArrayView data, QByteArrayView zlibAlpha = {});

// Removes the EOI+SOI marker pairs that old encoders left before the frame header (Flash skips
// them, standard decoders stop there) and appends a missing end marker.
QByteArray repairJpeg(QByteArrayView data);

} // namespace render
