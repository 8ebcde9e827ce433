#pragma once

#include "swf/result.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace swf {

struct Tag;

// The bitmaps as stored; turning them into pixels is the drawing layer's job.

struct JpegTables
{
    QByteArrayView data; // the encoding tables shared by every DefineBits; may be empty
};

enum class ImageKind { Jpeg, Png, Gif, Unknown };

// DefineBits (needs JpegTables), DefineBitsJPEG2, DefineBitsJPEG3 and DefineBitsJPEG4.
struct DefineBitsJpeg
{
    quint16 id = 0;
    int version = 1;          // 1: DefineBits, 2-4: DefineBitsJPEG2-4
    QByteArrayView imageData; // JPEG (possibly with an erroneous EOI/SOI pair first), PNG or GIF from version 2
    QByteArrayView alphaData; // versions 3 and 4: zlib, one byte per pixel; empty for PNG and GIF
    std::optional<double> deblockParam; // version 4, 8.8 fixed point
    ImageKind kind() const;
};

Result<DefineBitsJpeg> decodeDefineBitsJpeg(const Tag &tag);
Result<JpegTables> decodeJpegTables(const Tag &tag);

// The alpha plane of a DefineBitsJPEG3/4, once the JPEG's size is known: exactly width * height bytes
// (short data fails, extra data is ignored).
Result<QByteArray> inflateJpegAlpha(const DefineBitsJpeg &bits, int width, int height);

enum class LosslessFormat : quint8 { ColorMapped8 = 3, Rgb15 = 4, Rgb32 = 5 };

// DefineBitsLossless (RGB; format 5 is XRGB) and DefineBitsLossless2 (RGBA; format 5 is premultiplied
// ARGB). Rows are padded to 32 bits for formats 3 and 4.
struct DefineBitsLossless
{
    quint16 id = 0;
    int version = 1; // 1 or 2
    LosslessFormat format = LosslessFormat::Rgb32;
    quint16 width = 0;
    quint16 height = 0;
    int colorTableSize = 0; // entries of a colour-mapped table (the stored value + 1), 0 for other formats
    QByteArrayView zlibData;

    bool hasAlpha() const { return version == 2; }
    // Bytes per row of the pixel data after the colour table.
    qsizetype rowBytes() const;
    // The size the inflated data must have: colour table (3 or 4 bytes an entry) plus height rows.
    qsizetype inflatedSize() const;
};

Result<DefineBitsLossless> decodeDefineBitsLossless(const Tag &tag);

// The inflated colour table and pixels, never more than inflatedSize(); short data fails.
Result<QByteArray> inflateLossless(const DefineBitsLossless &bits);

} // namespace swf
