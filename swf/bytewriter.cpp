/*
 * Encodes integers, fixed-point numbers, bit fields and whole records into one growing byte
 * buffer. Whole-byte values funnel through u8() or bytes(), which align first, while packed
 * records go through ubits(), which holds a partial byte until eight bits are collected. Nearly
 * every method returns the writer, so calls chain in the order the fields are laid out. shape()
 * leaves minimum index widths in the writer for styles() to read, and data() flushes pending bits
 * before handing out the buffer.
 */
#include "swf/bytewriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <variant>

namespace swf {

namespace {

// Rounds to the nearest step instead of truncating, so 0.5 gives 32768. The scaled value must fit
// qint32, which limits the input to -32768 up to just below 32768.
qint32 toFixed16(double value) { return qint32(std::lround(value * 65536)); }

} // namespace

ByteWriter &ByteWriter::u8(quint8 value)
{
    align();
    m_data.append(char(value));
    return *this;
}

// The low byte goes first, so 0x1234 is stored as 34 12; u32() and u64() keep that order by
// writing their low half first.
ByteWriter &ByteWriter::u16(quint16 value) { return u8(quint8(value)).u8(quint8(value >> 8)); }

ByteWriter &ByteWriter::u32(quint32 value) { return u16(quint16(value)).u16(quint16(value >> 16)); }

ByteWriter &ByteWriter::u64(quint64 value) { return u32(quint32(value)).u32(quint32(value >> 32)); }

ByteWriter &ByteWriter::fixed8(double value) { return i16(qint16(std::lround(value * 256))); }

ByteWriter &ByteWriter::fixed16(double value) { return u32(quint32(toFixed16(value))); }

ByteWriter &ByteWriter::bytes(QByteArrayView data)
{
    align();
    m_data.append(data);
    return *this;
}

ByteWriter &ByteWriter::string(const QString &text) { return bytes(text.toUtf8()).u8(0); }

ByteWriter &ByteWriter::ubits(quint32 value, int count)
{
    // Takes the low count bits from the highest down: ubits(5, 3) shifts in 1, 0, 1. Bits of the
    // value above count are dropped, and a count of 0 writes nothing.
    for (int bit = count - 1; bit >= 0; --bit) {
        m_bitByte = quint8(m_bitByte << 1 | (value >> bit & 1));
        if (++m_bitCount == 8) {
            m_data.append(char(m_bitByte));
            m_bitByte = 0;
            m_bitCount = 0;
        }
    }
    return *this;
}

// The cast keeps the two's complement pattern, whose low bits are enough for a reader that extends
// the sign: -3 in 3 bits is 101.
ByteWriter &ByteWriter::sbits(qint32 value, int count) { return ubits(quint32(value), count); }

ByteWriter &ByteWriter::align()
{
    // With 3 bits pending, 5 zeros complete the byte and ubits() stores it. Without the test, an
    // already aligned writer would gain a whole zero byte.
    if (m_bitCount > 0)
        ubits(0, 8 - m_bitCount);
    return *this;
}

int ByteWriter::signedBits(qint64 value)
{
    // Inverting a negative value gives a non-negative one of the same width, and one bit is added
    // for the sign: 4 needs 3 + 1 = 4 bits, while -4 becomes 3 and needs 2 + 1 = 3. Zero needs no
    // bits, so its field can vanish.
    return value == 0 ? 0 : std::bit_width(quint64(value < 0 ? ~value : value)) + 1;
}

int ByteWriter::unsignedBits(quint64 value) { return std::bit_width(value); }

ByteWriter &ByteWriter::rect(const Rect &rect)
{
    // All four edges share the width of the widest, which must itself fit 5 bits. If the largest
    // is 200, each takes 9 bits and the record is 5 + 36 = 41 bits, padded to 6 bytes.
    const int bits =
        std::max({signedBits(rect.xMin), signedBits(rect.xMax), signedBits(rect.yMin), signedBits(rect.yMax)});
    ubits(quint32(bits), 5).sbits(rect.xMin, bits).sbits(rect.xMax, bits).sbits(rect.yMin, bits).sbits(rect.yMax, bits);
    return align();
}

ByteWriter &ByteWriter::matrix(const Matrix &matrix)
{
    // A scale of 1 and a skew of 0 are left out behind a clear flag, whereas the translation is
    // always written, with width 0 when both parts are zero. The identity matrix is thus 7 zero
    // bits, padded to one zero byte.
    const bool hasScale = matrix.scaleX != 1 || matrix.scaleY != 1;
    flag(hasScale);
    if (hasScale) {
        const qint32 x = toFixed16(matrix.scaleX);
        const qint32 y = toFixed16(matrix.scaleY);
        const int bits = std::max(signedBits(x), signedBits(y));
        ubits(quint32(bits), 5).sbits(x, bits).sbits(y, bits);
    }
    const bool hasRotate = matrix.rotateSkew0 != 0 || matrix.rotateSkew1 != 0;
    flag(hasRotate);
    if (hasRotate) {
        const qint32 r0 = toFixed16(matrix.rotateSkew0);
        const qint32 r1 = toFixed16(matrix.rotateSkew1);
        const int bits = std::max(signedBits(r0), signedBits(r1));
        ubits(quint32(bits), 5).sbits(r0, bits).sbits(r1, bits);
    }
    const int bits = std::max(signedBits(matrix.translateX), signedBits(matrix.translateY));
    ubits(quint32(bits), 5).sbits(matrix.translateX, bits).sbits(matrix.translateY, bits);
    return align();
}

ByteWriter &ByteWriter::colorTransform(const ColorTransform &t, bool withAlpha)
{
    // A multiplier of 256 and an addend of 0 change nothing, so a group made up of these is
    // omitted. Alpha counts only when withAlpha is set; otherwise its value is neither measured
    // nor written.
    const bool hasMultiply = t.redMultiplier != 256 || t.greenMultiplier != 256 || t.blueMultiplier != 256 ||
                             (withAlpha && t.alphaMultiplier != 256);
    const bool hasAdd = t.redAdd != 0 || t.greenAdd != 0 || t.blueAdd != 0 || (withAlpha && t.alphaAdd != 0);
    int bits = 0;
    if (hasMultiply)
        bits = std::max({bits, signedBits(t.redMultiplier), signedBits(t.greenMultiplier), signedBits(t.blueMultiplier),
                         withAlpha ? signedBits(t.alphaMultiplier) : 0});
    if (hasAdd)
        bits = std::max({bits, signedBits(t.redAdd), signedBits(t.greenAdd), signedBits(t.blueAdd),
                         withAlpha ? signedBits(t.alphaAdd) : 0});
    // Both groups share one width, which has 4 bits and so must not exceed 15. The add flag
    // precedes the multiply flag, yet the multiply terms are written first.
    flag(hasAdd).flag(hasMultiply).ubits(quint32(bits), 4);
    if (hasMultiply) {
        sbits(t.redMultiplier, bits).sbits(t.greenMultiplier, bits).sbits(t.blueMultiplier, bits);
        if (withAlpha)
            sbits(t.alphaMultiplier, bits);
    }
    if (hasAdd) {
        sbits(t.redAdd, bits).sbits(t.greenAdd, bits).sbits(t.blueAdd, bits);
        if (withAlpha)
            sbits(t.alphaAdd, bits);
    }
    return align();
}

ByteWriter &ByteWriter::rgb(const Rgba &color) { return u8(color.r).u8(color.g).u8(color.b); }

ByteWriter &ByteWriter::rgba(const Rgba &color) { return rgb(color).u8(color.a); }

ByteWriter &ByteWriter::fillStyle(const FillStyle &style, int shapeVersion)
{
    u8(quint8(style.type));
    // Colors carry alpha from shape version 3 on; the gradient records below follow the same rule.
    if (style.type == FillType::Solid)
        return shapeVersion >= 3 ? rgba(style.color) : rgb(style.color);
    if (style.isGradient()) {
        matrix(style.matrix);
        const Gradient &gradient = style.gradient;
        // Spread takes the top two bits, interpolation the next two and the record count the low
        // four, so a gradient may hold at most 15 records; a larger count would run into the
        // interpolation bits.
        u8(quint8(quint8(gradient.spread) << 6 | quint8(gradient.interpolation) << 4 | gradient.records.size()));
        for (const GradientRecord &record : gradient.records) {
            u8(record.ratio);
            shapeVersion >= 3 ? rgba(record.color) : rgb(record.color);
        }
        if (style.type == FillType::FocalRadialGradient)
            fixed8(style.focalPoint);
        return *this;
    }
    // Types that are neither solid nor gradient are written as bitmap fills, with the bitmap's id
    // before the matrix.
    return u16(style.bitmapId).matrix(style.matrix);
}

ByteWriter &ByteWriter::lineStyle(const LineStyle &style, int shapeVersion)
{
    u16(style.width);
    // Before version 4 a line is just a width and a color. From version 4 on, caps, joins and
    // scaling flags follow, and a fill may take the place of the color.
    if (shapeVersion < 4)
        return shapeVersion >= 3 ? rgba(style.color) : rgb(style.color);
    u8(quint8(quint8(style.startCap) << 6 | quint8(style.join) << 4 | (style.fill ? 0x08 : 0) |
              (style.noHScale ? 0x04 : 0) | (style.noVScale ? 0x02 : 0) | (style.pixelHinting ? 0x01 : 0)));
    u8(quint8((style.noClose ? 0x04 : 0) | quint8(style.endCap)));
    if (style.join == JoinStyle::Miter)
        fixed8(style.miterLimitFactor);
    return style.fill ? fillStyle(*style.fill, shapeVersion) : rgba(style.color);
}

void ByteWriter::styles(const ShapeStyles &styles, int shapeVersion, int &fillBits, int &lineBits)
{
    // 0xFF is an escape for a 16-bit count: 254 is written as FE, but 255 as FF FF 00.
    const auto count = [this](size_t n) {
        if (n >= 0xFF) {
            u8(0xFF);
            u16(quint16(n));
        } else {
            u8(quint8(n));
        }
    };
    count(styles.fills.size());
    for (const FillStyle &fill : styles.fills)
        fillStyle(fill, shapeVersion);
    count(styles.lines.size());
    for (const LineStyle &line : styles.lines)
        lineStyle(line, shapeVersion);
    // Index 0 is left for no style, so the highest index equals the count: 3 fills need 2 bits.
    // The minimums set by shape() can only widen this.
    fillBits = std::max(unsignedBits(styles.fills.size()), m_minFillBits);
    lineBits = std::max(unsignedBits(styles.lines.size()), m_minLineBits);
    u8(quint8(fillBits << 4 | lineBits));
}

ByteWriter &ByteWriter::shape(const Shape &shape, int shapeVersion, bool withStyles)
{
    // Style indices of a record that also brings new styles are written with the bit counts in
    // force before it, so every bit count leaves room for the highest index used anywhere.
    quint32 highestFill = withStyles ? 0 : 1;
    quint32 highestLine = 0;
    for (const ShapeRecord &record : shape.records) {
        if (const auto *change = std::get_if<StyleChange>(&record)) {
            highestFill = std::max({highestFill, change->fill0.value_or(0), change->fill1.value_or(0)});
            highestLine = std::max(highestLine, change->line.value_or(0));
        }
    }
    // Kept in members so that style lists arriving in the middle of the shape get the same minimum
    // widths as the first one.
    m_minFillBits = unsignedBits(highestFill);
    m_minLineBits = unsignedBits(highestLine);
    int fillBits = m_minFillBits;
    int lineBits = m_minLineBits;
    if (withStyles)
        styles(shape.styles, shapeVersion, fillBits, lineBits);
    else
        u8(quint8(fillBits << 4 | lineBits));
    for (const ShapeRecord &record : shape.records) {
        if (const auto *edge = std::get_if<StraightEdge>(&record)) {
            // The width is stored less 2 in four bits, so it runs from 2 to 17. A dx of 100 needs
            // 8 bits and stores 6.
            const int bits = std::max({2, signedBits(edge->dx), signedBits(edge->dy)});
            flag(true).flag(true).ubits(quint32(bits - 2), 4);
            // Only a slanted edge writes both deltas. Otherwise a second flag tells vertical from
            // horizontal, and an edge of zero length is written as vertical.
            if (edge->dx != 0 && edge->dy != 0)
                flag(true).sbits(edge->dx, bits).sbits(edge->dy, bits);
            else if (edge->dx == 0)
                flag(false).flag(true).sbits(edge->dy, bits);
            else
                flag(false).flag(false).sbits(edge->dx, bits);
        } else if (const auto *curve = std::get_if<CurvedEdge>(&record)) {
            const int bits = std::max({2, signedBits(curve->controlDx), signedBits(curve->controlDy),
                                       signedBits(curve->anchorDx), signedBits(curve->anchorDy)});
            flag(true).flag(false).ubits(quint32(bits - 2), 4);
            sbits(curve->controlDx, bits).sbits(curve->controlDy, bits);
            sbits(curve->anchorDx, bits).sbits(curve->anchorDy, bits);
        } else {
            const auto &change = std::get<StyleChange>(record);
            // The flags run in the opposite order to the fields that follow, which start with the
            // move and end with the new styles.
            flag(false).flag(change.newStyles.has_value()).flag(change.line.has_value());
            flag(change.fill1.has_value()).flag(change.fill0.has_value()).flag(change.moveTo.has_value());
            if (change.moveTo) {
                const int bits = std::max(signedBits(change.moveTo->x), signedBits(change.moveTo->y));
                ubits(quint32(bits), 5).sbits(change.moveTo->x, bits).sbits(change.moveTo->y, bits);
            }
            if (change.fill0)
                ubits(*change.fill0, fillBits);
            if (change.fill1)
                ubits(*change.fill1, fillBits);
            if (change.line)
                ubits(*change.line, lineBits);
            // Must come last, as it replaces the widths that the indices above still use. The new
            // styles start on a byte boundary because their count goes through u8().
            if (change.newStyles)
                styles(*change.newStyles, shapeVersion, fillBits, lineBits);
        }
    }
    // A clear edge flag and five clear change flags end the shape. A StyleChange with no field set
    // would give the same six bits, so each must carry something.
    ubits(0, 6);
    return align();
}

ByteWriter &ByteWriter::soundFormat(const SoundFormat &format)
{
    // The fields add up to 8 bits, so a writer that was aligned stays aligned.
    return ubits(quint8(format.compression), 4).ubits(format.rateCode, 2).flag(format.is16Bit).flag(format.stereo);
}

ByteWriter &ByteWriter::soundInfo(const SoundInfo &info)
{
    // These eight bits fill one byte and announce which optional parts follow; the parts
    // themselves are then written in the reverse of the flag order.
    ubits(0, 2).flag(info.syncStop).flag(info.syncNoMultiple);
    flag(!info.envelope.empty()).flag(info.loopCount.has_value());
    flag(info.outPoint.has_value()).flag(info.inPoint.has_value());
    if (info.inPoint)
        u32(*info.inPoint);
    if (info.outPoint)
        u32(*info.outPoint);
    if (info.loopCount)
        u16(*info.loopCount);
    if (!info.envelope.empty()) {
        u8(quint8(info.envelope.size()));
        for (const SoundEnvelopePoint &point : info.envelope)
            u32(point.position44).u16(point.leftLevel).u16(point.rightLevel);
    }
    return *this;
}

QByteArray ByteWriter::data()
{
    // Pads a pending partial byte, which would otherwise be missing from the result. A second call
    // adds nothing.
    align();
    return m_data;
}

} // namespace swf
