/*
 * Encodes SWF data from plain values through chained calls that append to a byte array. ByteWriter
 * packs bits and bytes and builds the payloads; ActionWriter wraps them as script actions and
 * SwfWriter as tags. Tags collect in call order in one stream, while SwfWriter counts frames and
 * notes whether an End tag was written. Asking for the movie puts the stage header before that
 * stream, closes it if needed and compresses the result, leaving the writer unchanged.
 */
#include "tests/support/swfwriter.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <variant>

namespace swftest {

namespace {

// Rounds to the nearest 1/65536, so 1.5 becomes 98304. The value must lie within -32768 to just
// under 32768 to fit.
qint32 toFixed16(double value) { return qint32(std::lround(value * 65536)); }

} // namespace

// Pending bits are padded out first, so a byte never lands inside a bit field. The wider integers
// are built from this call, low half first: u16(0x1234) writes 34 12.
ByteWriter &ByteWriter::u8(quint8 value)
{
    align();
    m_data.append(char(value));
    return *this;
}

ByteWriter &ByteWriter::u16(quint16 value) { return u8(quint8(value)).u8(quint8(value >> 8)); }

ByteWriter &ByteWriter::u32(quint32 value) { return u16(quint16(value)).u16(quint16(value >> 16)); }

ByteWriter &ByteWriter::u64(quint64 value) { return u32(quint32(value)).u32(quint32(value >> 32)); }

// 1.5 becomes 384 and is written as 80 01.
ByteWriter &ByteWriter::fixed8(double value) { return i16(qint16(std::lround(value * 256))); }

ByteWriter &ByteWriter::fixed16(double value) { return u32(quint32(toFixed16(value))); }

// Aligns even when data is empty.
ByteWriter &ByteWriter::bytes(QByteArrayView data)
{
    align();
    m_data.append(data);
    return *this;
}

ByteWriter &ByteWriter::string(const QString &text) { return bytes(text.toUtf8()).u8(0); }

// Takes the low `count` bits, highest first, and drops those above. Bits wait in m_bitByte until
// eight have gathered, so consecutive fields may share a byte; count may be 0, which writes
// nothing, and at most 32.
ByteWriter &ByteWriter::ubits(quint32 value, int count)
{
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

// The conversion keeps the two's complement pattern, so -3 in 3 bits is written as 101. The count
// must include the sign bit, as signedBits gives it.
ByteWriter &ByteWriter::sbits(qint32 value, int count) { return ubits(quint32(value), count); }

ByteWriter &ByteWriter::align()
{
    // Filling up the byte with zeros makes ubits store it and reset the count; at a byte boundary
    // nothing is written.
    if (m_bitCount > 0)
        ubits(0, 8 - m_bitCount);
    return *this;
}

// One sign bit is added to the magnitude's width. Negative values are complemented first, since
// they reach one further: -4 fits in 3 bits while 4 needs 4. Zero takes no bits at all.
int ByteWriter::signedBits(qint64 value)
{
    return value == 0 ? 0 : std::bit_width(quint64(value < 0 ? ~value : value)) + 1;
}

int ByteWriter::unsignedBits(quint64 value) { return std::bit_width(value); }

// All four fields share the width of the widest, and that width is itself stored in 5 bits, so no
// coordinate may need more than 31. The default stage has 12800 as its largest value, giving
// 15-bit fields and 65 bits, padded to 9 bytes.
ByteWriter &ByteWriter::rect(const swf::Rect &rect)
{
    const int bits =
        std::max({signedBits(rect.xMin), signedBits(rect.xMax), signedBits(rect.yMin), signedBits(rect.yMax)});
    ubits(quint32(bits), 5).sbits(rect.xMin, bits).sbits(rect.xMax, bits).sbits(rect.yMin, bits).sbits(rect.yMax, bits);
    return align();
}

// Scale and rotation are left out when neutral, but the translation width is always present, so an
// identity matrix is 7 zero bits padded to one byte. The 5-bit widths keep a scale below 16384.
ByteWriter &ByteWriter::matrix(const swf::Matrix &matrix)
{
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

// A multiplier of 256 is neutral. Without alpha, the alpha terms neither set a flag nor widen the
// fields, so they are lost silently.
ByteWriter &ByteWriter::colorTransform(const swf::ColorTransform &t, bool withAlpha)
{
    const bool hasMultiply = t.redMultiplier != 256 || t.greenMultiplier != 256 || t.blueMultiplier != 256 ||
                             (withAlpha && t.alphaMultiplier != 256);
    const bool hasAdd = t.redAdd != 0 || t.greenAdd != 0 || t.blueAdd != 0 || (withAlpha && t.alphaAdd != 0);
    // One width serves both groups, so it must cover whichever is present. It is stored in 4 bits,
    // which limits fields to 15; a multiplier of 256 needs 10.
    int bits = 0;
    if (hasMultiply)
        bits = std::max({bits, signedBits(t.redMultiplier), signedBits(t.greenMultiplier), signedBits(t.blueMultiplier),
                         withAlpha ? signedBits(t.alphaMultiplier) : 0});
    if (hasAdd)
        bits = std::max({bits, signedBits(t.redAdd), signedBits(t.greenAdd), signedBits(t.blueAdd),
                         withAlpha ? signedBits(t.alphaAdd) : 0});
    // The add flag comes before the multiply flag, although the multiply terms are written before
    // the add terms.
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

ByteWriter &ByteWriter::rgb(const swf::Rgba &color) { return u8(color.r).u8(color.g).u8(color.b); }

ByteWriter &ByteWriter::rgba(const swf::Rgba &color) { return rgb(color).u8(color.a); }

// The type byte decides what follows. Colours carry alpha from shape version 3 on, so shapeVersion
// must match the tag the style ends up in.
ByteWriter &ByteWriter::fillStyle(const swf::FillStyle &style, int shapeVersion)
{
    u8(quint8(style.type));
    if (style.type == swf::FillType::Solid)
        return shapeVersion >= 3 ? rgba(style.color) : rgb(style.color);
    if (style.isGradient()) {
        matrix(style.matrix);
        const swf::Gradient &gradient = style.gradient;
        // Spread takes the top two bits, interpolation the next two and the record count the low
        // four: spread 1, interpolation 0 and 3 records give 0x43. More than 15 records would
        // spill into the other fields.
        u8(quint8(quint8(gradient.spread) << 6 | quint8(gradient.interpolation) << 4 | gradient.records.size()));
        for (const swf::GradientRecord &record : gradient.records) {
            u8(record.ratio);
            shapeVersion >= 3 ? rgba(record.color) : rgb(record.color);
        }
        if (style.type == swf::FillType::FocalRadialGradient)
            fixed8(style.focalPoint);
        return *this;
    }
    // Whatever is neither solid nor a gradient is written as a bitmap fill.
    return u16(style.bitmapId).matrix(style.matrix);
}

ByteWriter &ByteWriter::lineStyle(const swf::LineStyle &style, int shapeVersion)
{
    u16(style.width);
    if (shapeVersion < 4)
        return shapeVersion >= 3 ? rgba(style.color) : rgb(style.color);
    // Bit 0x08 tells the reader that a fill style stands where the colour would be, so it has to
    // agree with the choice in the return below. Start cap 1, join 2 and a fill give 0x68.
    u8(quint8(quint8(style.startCap) << 6 | quint8(style.join) << 4 | (style.fill ? 0x08 : 0) |
              (style.noHScale ? 0x04 : 0) | (style.noVScale ? 0x02 : 0) | (style.pixelHinting ? 0x01 : 0)));
    u8(quint8((style.noClose ? 0x04 : 0) | quint8(style.endCap)));
    // The limit is present for miter joins alone; writing it for another join would shift all that
    // follows.
    if (style.join == swf::JoinStyle::Miter)
        fixed8(style.miterLimitFactor);
    return style.fill ? fillStyle(*style.fill, shapeVersion) : rgba(style.color);
}

// Writes both style arrays and then the index widths, which it also hands back through fillBits
// and lineBits for the records that come next.
void ByteWriter::styles(const swf::ShapeStyles &styles, int shapeVersion, int &fillBits, int &lineBits)
{
    const auto count = [this](size_t n) {
        // 0xFF is the mark for a 16-bit count, so 255 itself needs the long form: 254 is FE, 255
        // is FF FF 00.
        if (n >= 0xFF) {
            u8(0xFF);
            u16(quint16(n));
        } else {
            u8(quint8(n));
        }
    };
    count(styles.fills.size());
    for (const swf::FillStyle &fill : styles.fills)
        fillStyle(fill, shapeVersion);
    count(styles.lines.size());
    for (const swf::LineStyle &line : styles.lines)
        lineStyle(line, shapeVersion);
    // Indices start at 1, so the width must hold the size itself: four fills need 3 bits. The
    // minimum covers indices used elsewhere in the shape.
    fillBits = std::max(unsignedBits(styles.fills.size()), m_minFillBits);
    lineBits = std::max(unsignedBits(styles.lines.size()), m_minLineBits);
    // Each width gets four bits, so neither may exceed 15.
    u8(quint8(fillBits << 4 | lineBits));
}

// Works in two passes: the first finds the highest style indices, the second writes the records
// with widths that hold them. Without styles, at least one fill bit is kept even if no record uses
// a fill.
ByteWriter &ByteWriter::shape(const swf::Shape &shape, int shapeVersion, bool withStyles)
{
    // Style indices of a record that also brings new styles are written with the bit counts in
    // force before it, so every bit count leaves room for the highest index used anywhere.
    quint32 highestFill = withStyles ? 0 : 1;
    quint32 highestLine = 0;
    for (const swf::ShapeRecord &record : shape.records) {
        if (const auto *change = std::get_if<swf::StyleChange>(&record)) {
            highestFill = std::max({highestFill, change->fill0.value_or(0), change->fill1.value_or(0)});
            highestLine = std::max(highestLine, change->line.value_or(0));
        }
    }
    m_minFillBits = unsignedBits(highestFill);
    m_minLineBits = unsignedBits(highestLine);
    int fillBits = m_minFillBits;
    int lineBits = m_minLineBits;
    if (withStyles)
        styles(shape.styles, shapeVersion, fillBits, lineBits);
    else
        u8(quint8(fillBits << 4 | lineBits));
    for (const swf::ShapeRecord &record : shape.records) {
        if (const auto *edge = std::get_if<swf::StraightEdge>(&record)) {
            // The width is stored less 2 in four bits, so it runs from 2 to 17. For dx 100 and dy
            // 0 it is 8, stored as 6, and the whole edge takes 16 bits.
            const int bits = std::max({2, signedBits(edge->dx), signedBits(edge->dy)});
            flag(true).flag(true).ubits(quint32(bits - 2), 4);
            // An edge along one axis saves the other delta and uses a further flag to say which
            // axis it is. An edge with both deltas 0 goes out as a vertical one.
            if (edge->dx != 0 && edge->dy != 0)
                flag(true).sbits(edge->dx, bits).sbits(edge->dy, bits);
            else if (edge->dx == 0)
                flag(false).flag(true).sbits(edge->dy, bits);
            else
                flag(false).flag(false).sbits(edge->dx, bits);
        } else if (const auto *curve = std::get_if<swf::CurvedEdge>(&record)) {
            const int bits = std::max({2, signedBits(curve->controlDx), signedBits(curve->controlDy),
                                       signedBits(curve->anchorDx), signedBits(curve->anchorDy)});
            flag(true).flag(false).ubits(quint32(bits - 2), 4);
            sbits(curve->controlDx, bits).sbits(curve->controlDy, bits);
            sbits(curve->anchorDx, bits).sbits(curve->anchorDy, bits);
        } else {
            const auto &change = std::get<swf::StyleChange>(record);
            // The flags run from new styles down to the move, but their data follows in the
            // reverse order, starting with the move.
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
            // The style counts are whole bytes, so the record is padded before them. The widths
            // change here, after this record's own indices, and apply from the next record on.
            if (change.newStyles)
                styles(*change.newStyles, shapeVersion, fillBits, lineBits);
        }
    }
    // Six zero bits are a non-edge record with no flag set, which marks the end. A StyleChange
    // must therefore set at least one field, or it would read as the end of the shape.
    ubits(0, 6);
    return align();
}

// Not const, because it completes a partial byte; later bits start in a new one.
QByteArray ByteWriter::data()
{
    align();
    return m_data;
}

ActionWriter &ActionWriter::simple(quint8 code)
{
    m_data.append(char(code));
    return *this;
}

// The payload length is written as 16 bits, low byte first, so the payload must stay below 65536
// bytes. Action codes from 0x80 up take this form, and lower ones go through simple().
ActionWriter &ActionWriter::record(quint8 code, QByteArrayView payload)
{
    m_data.append(char(code));
    m_data.append(char(payload.size() & 0xFF));
    m_data.append(char(payload.size() >> 8));
    m_data.append(payload);
    return *this;
}

// Frame 5 gives 81 02 00 05 00.
ActionWriter &ActionWriter::gotoFrame(quint16 frame) { return record(0x81, ByteWriter().u16(frame).data()); }

ActionWriter &ActionWriter::gotoLabel(const QString &label) { return record(0x8C, ByteWriter().string(label).data()); }

ActionWriter &ActionWriter::getUrl(const QString &url, const QString &target)
{
    return record(0x83, ByteWriter().string(url).string(target).data());
}

ActionWriter &ActionWriter::pushString(const QString &text)
{
    // The leading 0 is the type of the pushed value, a string.
    return record(0x96, ByteWriter().u8(0).string(text).data());
}

// The frame rate is written as given, so 12.5 frames a second has to be passed as 3200.
SwfWriter::SwfWriter(quint8 version, swf::Rect stage, quint16 frameRate8_8)
    : m_version(version), m_stage(stage), m_frameRate(frameRate8_8)
{
}

SwfWriter &SwfWriter::tag(quint16 code, QByteArrayView body, bool longHeader)
{
    ByteWriter header;
    // A short header packs the length into the low six bits: code 9 with 3 bytes is 0x0243. The
    // value 0x3F announces a 32-bit length, so a body of 63 bytes already needs the long form.
    // Codes must stay below 1024 to fit the upper ten bits.
    if (longHeader || body.size() >= 0x3F)
        header.u16(quint16(code << 6 | 0x3F)).u32(quint32(body.size()));
    else
        header.u16(quint16(code << 6 | body.size()));
    m_tags.append(header.data());
    m_tags.append(body);
    // These two notes feed movie() and defineSprite(): the count fills the header, and the End
    // mark keeps a second End from being added. Frames inside a sprite do not count here, as its
    // tags arrive as one body.
    if (code == quint16(swf::TagCode::ShowFrame))
        ++m_frames;
    if (code == quint16(swf::TagCode::End))
        m_ended = true;
    return *this;
}

SwfWriter &SwfWriter::setBackgroundColor(const swf::Rgba &color)
{
    return tag(swf::TagCode::SetBackgroundColor, ByteWriter().rgb(color).data());
}

SwfWriter &SwfWriter::fileAttributes(quint32 flags)
{
    return tag(swf::TagCode::FileAttributes, ByteWriter().u32(flags).data());
}

SwfWriter &SwfWriter::frameLabel(const QString &name, bool namedAnchor)
{
    ByteWriter body;
    body.string(name);
    if (namedAnchor)
        body.u8(1);
    return tag(swf::TagCode::FrameLabel, body.data());
}

SwfWriter &SwfWriter::defineShape(const swf::DefineShape &shape)
{
    static constexpr swf::TagCode codes[] = {swf::TagCode::DefineShape, swf::TagCode::DefineShape2,
                                             swf::TagCode::DefineShape3, swf::TagCode::DefineShape4};
    ByteWriter body;
    body.u16(shape.id).rect(shape.bounds);
    if (shape.version >= 4) {
        body.rect(shape.edgeBounds);
        body.u8(quint8((shape.usesFillWindingRule ? 0x04 : 0) | (shape.usesNonScalingStrokes ? 0x02 : 0) |
                       (shape.usesScalingStrokes ? 0x01 : 0)));
    }
    body.shape(shape.shape, shape.version, true);
    // A version outside 1 to 4 takes the nearest code, so 0 is written as DefineShape.
    return tag(codes[std::clamp(shape.version, 1, 4) - 1], body.data());
}

SwfWriter &SwfWriter::defineBitsLossless(const swf::DefineBitsLossless &bitmap, QByteArrayView pixels)
{
    ByteWriter body;
    body.u16(bitmap.id).u8(quint8(bitmap.format)).u16(bitmap.width).u16(bitmap.height);
    // Stored less one so that 256 colours fit in a byte; the size must be from 1 to 256.
    if (bitmap.format == swf::LosslessFormat::ColorMapped8)
        body.u8(quint8(bitmap.colorTableSize - 1));
    body.bytes(zlibCompress(pixels));
    return tag(bitmap.version == 2 ? swf::TagCode::DefineBitsLossless2 : swf::TagCode::DefineBitsLossless, body.data());
}

SwfWriter &SwfWriter::placeObject(const swf::PlaceObject &place)
{
    ByteWriter body;
    // Version 1 has no flags: a missing id becomes 0 and a missing matrix the identity. The colour
    // transform, without alpha, is simply the optional end of the body.
    if (place.version == 1) {
        body.u16(place.characterId.value_or(0)).u16(place.depth).matrix(place.matrix.value_or(swf::Matrix{}));
        if (place.colorTransform)
            body.colorTransform(*place.colorTransform, false);
        return tag(swf::TagCode::PlaceObject, body.data());
    }
    // These flags and the conditions below must agree, since a reader finds the fields by the
    // flags alone. Moving an object with a new matrix gives 0x05.
    body.u8(quint8((place.hasClipActions() ? 0x80 : 0) | (place.clipDepth ? 0x40 : 0) | (place.name ? 0x20 : 0) |
                   (place.ratio ? 0x10 : 0) | (place.colorTransform ? 0x08 : 0) | (place.matrix ? 0x04 : 0) |
                   (place.characterId ? 0x02 : 0) | (place.move ? 0x01 : 0)));
    // The fields flagged here are dropped without notice when the version is 2.
    if (place.version >= 3)
        body.u8(quint8((place.backgroundColor ? 0x40 : 0) | (place.visible ? 0x20 : 0) | (place.hasImage ? 0x10 : 0) |
                       (place.className ? 0x08 : 0) | (place.cacheAsBitmap ? 0x04 : 0) | (place.blendMode ? 0x02 : 0) |
                       (place.filters ? 0x01 : 0)));
    body.u16(place.depth);
    if (place.version >= 3 && place.className)
        body.string(*place.className);
    if (place.characterId)
        body.u16(*place.characterId);
    if (place.matrix)
        body.matrix(*place.matrix);
    if (place.colorTransform)
        body.colorTransform(*place.colorTransform, true);
    if (place.ratio)
        body.u16(*place.ratio);
    if (place.name)
        body.string(*place.name);
    if (place.clipDepth)
        body.u16(*place.clipDepth);
    if (place.version >= 3) {
        if (place.filters) {
            // The count is one byte, and no length is written for a filter's parameters, so they
            // must have the size their type implies.
            body.u8(quint8(place.filters->size()));
            for (const swf::Filter &filter : *place.filters)
                body.u8(quint8(filter.type)).bytes(filter.parameters);
        }
        if (place.blendMode)
            body.u8(quint8(*place.blendMode));
        // The flag says that a value is set and this byte says which, so an explicit false is
        // written as 0 rather than left out.
        if (place.cacheAsBitmap)
            body.u8(*place.cacheAsBitmap ? 1 : 0);
        if (place.visible)
            body.u8(*place.visible ? 1 : 0);
        if (place.backgroundColor)
            body.rgba(*place.backgroundColor);
    }
    // Copied as already encoded bytes; it has to come last.
    body.bytes(place.clipActions);
    return tag(place.version >= 3 ? swf::TagCode::PlaceObject3 : swf::TagCode::PlaceObject2, body.data());
}

SwfWriter &SwfWriter::removeObject(quint16 characterId, quint16 depth)
{
    return tag(swf::TagCode::RemoveObject, ByteWriter().u16(characterId).u16(depth).data());
}

SwfWriter &SwfWriter::removeObject2(quint16 depth)
{
    return tag(swf::TagCode::RemoveObject2, ByteWriter().u16(depth).data());
}

SwfWriter &SwfWriter::doAction(QByteArrayView bytecode) { return tag(swf::TagCode::DoAction, bytecode); }

// Takes over just the timeline's tag bytes; its version, stage and declared values are ignored.
// The frame count is written as passed and not compared with the timeline's own.
SwfWriter &SwfWriter::defineSprite(quint16 id, quint16 frameCount, const SwfWriter &timeline)
{
    ByteWriter body;
    body.u16(id).u16(frameCount).bytes(timeline.m_tags);
    // Two zero bytes are an End tag: code 0, length 0.
    if (!timeline.m_ended)
        body.u16(0);
    return tag(swf::TagCode::DefineSprite, body.data());
}

SwfWriter &SwfWriter::declareFrameCount(quint16 frames)
{
    m_declaredFrames = frames;
    return *this;
}

SwfWriter &SwfWriter::declareLength(quint32 length)
{
    m_declaredLength = length;
    return *this;
}

// The End tag goes into a local copy, so the writer can take more tags afterwards or produce the
// same movie with another compression.
QByteArray SwfWriter::movie(swf::Compression compression) const
{
    ByteWriter rest;
    rest.rect(m_stage).u16(m_frameRate).u16(m_declaredFrames.value_or(quint16(m_frames))).bytes(m_tags);
    if (!m_ended)
        rest.u16(0);
    const QByteArray body = rest.data();
    // The length covers the 8-byte file header and the uncompressed body, whichever compression is
    // chosen.
    const quint32 length = m_declaredLength.value_or(quint32(8 + body.size()));
    // Indexed by the enum's value, so the order must match swf::Compression.
    static constexpr const char *signatures[] = {"FWS", "CWS", "ZWS"};
    ByteWriter file;
    file.bytes(signatures[int(compression)]).u8(m_version).u32(length);
    switch (compression) {
    case swf::Compression::None:
        file.bytes(body);
        break;
    case swf::Compression::Zlib:
        file.bytes(zlibCompress(body));
        break;
    case swf::Compression::Lzma:
        file.bytes(swfLzmaCompress(body));
        break;
    }
    return file.data();
}

QByteArray zlibCompress(QByteArrayView data)
{
    // compressBound gives the worst case for the buffer; compress2 then sets size to the real
    // length, to which the array is cut.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray compressed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(compressed.data()), &size, reinterpret_cast<const Bytef *>(data.data()),
              uLong(data.size()), Z_BEST_SPEED);
    compressed.truncate(qsizetype(size));
    return compressed;
}

// The raw encoder emits no container header, so the length and properties that a decoder needs are
// put in front by hand.
QByteArray swfLzmaCompress(QByteArrayView data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        qFatal("LZMA encoder did not start");
    // The space is not grown while encoding, so it has to hold the whole stream; the constant
    // leaves room for tiny inputs.
    QByteArray compressed(data.size() + data.size() / 2 + 1024, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<const uint8_t *>(data.data());
    stream.avail_in = size_t(data.size());
    stream.next_out = reinterpret_cast<uint8_t *>(compressed.data());
    stream.avail_out = size_t(compressed.size());
    // All input is there from the start, so LZMA_FINISH is passed at once and the call repeats
    // until the status is no longer LZMA_OK, normally at the end of the stream.
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK) {
    }
    compressed.truncate(qsizetype(stream.total_out));
    lzma_end(&stream);

    ByteWriter header;
    // Counts the stream alone, without the five property bytes after it.
    header.u32(quint32(compressed.size()));
    // Three settings share one byte: preset 6 has pb 2, lp 0 and lc 3, giving 93.
    header.u8(quint8((options.pb * 5 + options.lp) * 9 + options.lc)).u32(options.dict_size);
    return header.data() + compressed;
}

} // namespace swftest
