/*
 * Decodes the small bit-packed and byte-wise structures that other SWF records are built from.
 * Each bit-packed one starts on a byte boundary, reads a field width and then values of that
 * width, and ends by aligning again. Running out of data is not reported here: it shows only in
 * the reader's failed state, with the affected values read as 0.
 */
#include "swf/basictypes.h"

#include "swf/bytereader.h"

namespace swf {

// Signed values share one width: a right edge of 11000 twips needs 15 bits, so the whole takes 5 +
// 4 * 15 = 65 bits, or 9 bytes.
Rect readRect(ByteReader &reader)
{
    reader.align();
    const int bits = int(reader.ubits(5));
    Rect rect;
    rect.xMin = reader.sbits(bits);
    rect.xMax = reader.sbits(bits);
    rect.yMin = reader.sbits(bits);
    rect.yMax = reader.sbits(bits);
    reader.align();
    return rect;
}

Matrix readMatrix(ByteReader &reader)
{
    reader.align();
    Matrix matrix;
    if (reader.flag()) {
        const int bits = int(reader.ubits(5));
        matrix.scaleX = reader.fbits(bits);
        matrix.scaleY = reader.fbits(bits);
    }
    if (reader.flag()) {
        const int bits = int(reader.ubits(5));
        matrix.rotateSkew0 = reader.fbits(bits);
        matrix.rotateSkew1 = reader.fbits(bits);
    }
    // Translation has no flag in front. A single zero byte is thus a full identity matrix: two
    // clear flags and a width of 0.
    const int bits = int(reader.ubits(5));
    matrix.translateX = reader.sbits(bits);
    matrix.translateY = reader.sbits(bits);
    reader.align();
    return matrix;
}

namespace {

ColorTransform readTransform(ByteReader &reader, bool withAlpha)
{
    reader.align();
    const bool hasAdd = reader.flag();
    const bool hasMultiply = reader.flag();
    // Four bits give a width of at most 15, so every term fits a qint16. The add flag comes first,
    // yet the multipliers are stored before the add terms.
    const int bits = int(reader.ubits(4));
    ColorTransform transform;
    if (hasMultiply) {
        transform.redMultiplier = qint16(reader.sbits(bits));
        transform.greenMultiplier = qint16(reader.sbits(bits));
        transform.blueMultiplier = qint16(reader.sbits(bits));
        if (withAlpha)
            transform.alphaMultiplier = qint16(reader.sbits(bits));
    }
    if (hasAdd) {
        transform.redAdd = qint16(reader.sbits(bits));
        transform.greenAdd = qint16(reader.sbits(bits));
        transform.blueAdd = qint16(reader.sbits(bits));
        if (withAlpha)
            transform.alphaAdd = qint16(reader.sbits(bits));
    }
    reader.align();
    return transform;
}

} // namespace

ColorTransform readColorTransform(ByteReader &reader) { return readTransform(reader, false); }

ColorTransform readColorTransformWithAlpha(ByteReader &reader) { return readTransform(reader, true); }

Rgba readRgb(ByteReader &reader)
{
    Rgba color;
    color.r = reader.u8();
    color.g = reader.u8();
    color.b = reader.u8();
    return color;
}

Rgba readRgba(ByteReader &reader)
{
    Rgba color = readRgb(reader);
    color.a = reader.u8();
    return color;
}

} // namespace swf
