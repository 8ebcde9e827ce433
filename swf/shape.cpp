/*
 * Decodes shapes and morph shapes: fill and line styles first, then a bit-packed list of edges and
 * style changes. The shape version is passed down through the readers because it decides the
 * colour format, the style count format and the line style layout. The widths of style indices are
 * running state in readShape, set by the leading bytes and replaced whenever a record brings new
 * styles. Loops stop once the reader has failed, and the public decoders leave the outcome to
 * detail::finish.
 */
#include "swf/shape.h"

#include "swf/bytereader.h"
#include "swf/tagdecoding.h"

namespace swf {

using detail::reserveFor;

namespace {

qsizetype readStyleCount(ByteReader &reader, int shapeVersion)
{
    // From version 2 on, 0xFF announces a 16-bit count: 0xFF followed by 300 means 300 styles. In
    // version 1 the same byte simply means 255.
    const quint8 count = reader.u8();
    return count == 0xFF && shapeVersion >= 2 ? reader.u16() : count;
}

Gradient readGradient(ByteReader &reader, int shapeVersion)
{
    const quint8 flags = reader.u8();
    Gradient gradient;
    // The byte packs spread, interpolation and count: 0x52 gives spread 1, interpolation 1 (linear
    // RGB) and 2 records. Spread 3 falls back to Pad, and interpolation values other than 1 to
    // Rgb.
    const int spread = flags >> 6;
    gradient.spread = spread == 3 ? SpreadMode::Pad : SpreadMode(spread);
    gradient.interpolation = (flags >> 4 & 3) == 1 ? InterpolationMode::LinearRgb : InterpolationMode::Rgb;
    const int count = flags & 0x0F;
    // Four bits hold at most 15, so this count can be reserved without reserveFor.
    gradient.records.reserve(size_t(count));
    for (int i = 0; i < count && reader.ok(); ++i) {
        GradientRecord record;
        record.ratio = reader.u8();
        record.color = shapeVersion >= 3 ? readRgba(reader) : readRgb(reader);
        gradient.records.push_back(record);
    }
    return gradient;
}

// Two bits can hold 3, which names no style; both helpers turn it into Round.
CapStyle capStyle(int bits) { return bits > 2 ? CapStyle::Round : CapStyle(bits); }
JoinStyle joinStyle(int bits) { return bits > 2 ? JoinStyle::Round : JoinStyle(bits); }

// The LINESTYLE2 flag bytes, shared by line styles and morph line styles. Returns whether a fill follows.
template <typename Style> bool readLineStyle2Flags(ByteReader &reader, Style &style)
{
    const quint8 flags0 = reader.u8();
    const quint8 flags1 = reader.u8();
    style.startCap = capStyle(flags0 >> 6);
    style.join = joinStyle(flags0 >> 4 & 3);
    style.noHScale = flags0 & 0x04;
    style.noVScale = flags0 & 0x02;
    style.pixelHinting = flags0 & 0x01;
    style.noClose = flags1 & 0x04;
    style.endCap = capStyle(flags1 & 3);
    // The limit is stored only for a miter join. It must be read before returning, because the
    // fill or colour comes right after it.
    if ((flags0 >> 4 & 3) == int(JoinStyle::Miter))
        style.miterLimitFactor = reader.fixed8();
    return flags0 & 0x08;
}

ShapeStyles readStyles(ByteReader &reader, int shapeVersion, int &fillBits, int &lineBits)
{
    ShapeStyles styles;
    const qsizetype fillCount = readStyleCount(reader, shapeVersion);
    reserveFor(styles.fills, fillCount, reader);
    // The ok() test keeps a damaged count, up to 65535, from adding styles long after the data has
    // run out.
    for (qsizetype i = 0; i < fillCount && reader.ok(); ++i)
        styles.fills.push_back(readFillStyle(reader, shapeVersion));
    const qsizetype lineCount = readStyleCount(reader, shapeVersion);
    reserveFor(styles.lines, lineCount, reader);
    for (qsizetype i = 0; i < lineCount && reader.ok(); ++i)
        styles.lines.push_back(readLineStyle(reader, shapeVersion));
    // These widths apply to the shape records that follow: 0x21 means 2 bits for a fill index, so
    // 0 to 3, and 1 bit for a line index.
    const quint8 bits = reader.u8();
    fillBits = bits >> 4;
    lineBits = bits & 0x0F;
    return styles;
}

int defineShapeVersion(TagCode code)
{
    switch (code) {
    case TagCode::DefineShape2:
        return 2;
    case TagCode::DefineShape3:
        return 3;
    case TagCode::DefineShape4:
        return 4;
    // DefineShape lands here; decodeDefineShape has already turned away codes other than the four
    // shape tags.
    default:
        return 1;
    }
}

MorphFillStyle readMorphFillStyle(ByteReader &reader)
{
    // Each property is stored as a start and end pair, and colours have alpha in both morph
    // versions, so no version is needed here.
    MorphFillStyle style;
    const quint8 type = reader.u8();
    style.type = FillType(type);
    switch (type) {
    case quint8(FillType::Solid):
        style.startColor = readRgba(reader);
        style.endColor = readRgba(reader);
        break;
    case quint8(FillType::LinearGradient):
    case quint8(FillType::RadialGradient):
    case quint8(FillType::FocalRadialGradient): {
        style.startMatrix = readMatrix(reader);
        style.endMatrix = readMatrix(reader);
        // Same packing as in readGradient, but each record holds two ratios and two colours.
        const quint8 flags = reader.u8();
        const int spread = flags >> 6;
        style.spread = spread == 3 ? SpreadMode::Pad : SpreadMode(spread);
        style.interpolation = (flags >> 4 & 3) == 1 ? InterpolationMode::LinearRgb : InterpolationMode::Rgb;
        const int count = flags & 0x0F;
        for (int i = 0; i < count && reader.ok(); ++i) {
            MorphGradientRecord record;
            record.startRatio = reader.u8();
            record.startColor = readRgba(reader);
            record.endRatio = reader.u8();
            record.endColor = readRgba(reader);
            style.gradient.push_back(record);
        }
        // The focal points come after the gradient records, and only in this kind of fill.
        if (type == quint8(FillType::FocalRadialGradient)) {
            style.startFocalPoint = reader.fixed8();
            style.endFocalPoint = reader.fixed8();
        }
        break;
    }
    case quint8(FillType::RepeatingBitmap):
    case quint8(FillType::ClippedBitmap):
    case quint8(FillType::NonSmoothedRepeatingBitmap):
    case quint8(FillType::NonSmoothedClippedBitmap):
        style.bitmapId = reader.u16();
        style.startMatrix = readMatrix(reader);
        style.endMatrix = readMatrix(reader);
        break;
    default:
        reader.reject();
    }
    return style;
}

MorphLineStyle readMorphLineStyle(ByteReader &reader, int version)
{
    MorphLineStyle style;
    style.startWidth = reader.u16();
    style.endWidth = reader.u16();
    // Version 1 has no flag bytes, so the version test must come first to keep them from being
    // read. A fill takes the place of both colours, hence the early return.
    if (version >= 2 && readLineStyle2Flags(reader, style)) {
        style.fill = readMorphFillStyle(reader);
        return style;
    }
    style.startColor = readRgba(reader);
    style.endColor = readRgba(reader);
    return style;
}

} // namespace

FillStyle readFillStyle(ByteReader &reader, int shapeVersion)
{
    FillStyle style;
    // The type decides what follows and how long it is. With an unknown type the next style could
    // not be located, so the default case rejects the data.
    const quint8 type = reader.u8();
    style.type = FillType(type);
    switch (type) {
    case quint8(FillType::Solid):
        style.color = shapeVersion >= 3 ? readRgba(reader) : readRgb(reader);
        break;
    case quint8(FillType::LinearGradient):
    case quint8(FillType::RadialGradient):
    case quint8(FillType::FocalRadialGradient):
        style.matrix = readMatrix(reader);
        style.gradient = readGradient(reader, shapeVersion);
        if (type == quint8(FillType::FocalRadialGradient))
            style.focalPoint = reader.fixed8();
        break;
    case quint8(FillType::RepeatingBitmap):
    case quint8(FillType::ClippedBitmap):
    case quint8(FillType::NonSmoothedRepeatingBitmap):
    case quint8(FillType::NonSmoothedClippedBitmap):
        style.bitmapId = reader.u16();
        style.matrix = readMatrix(reader);
        break;
    default:
        reader.reject();
    }
    return style;
}

LineStyle readLineStyle(ByteReader &reader, int shapeVersion)
{
    LineStyle style;
    style.width = reader.u16();
    // The order of the test matters: readLineStyle2Flags consumes bytes, which are there only from
    // version 4 on. A line has either a fill or a colour, not both.
    if (shapeVersion >= 4 && readLineStyle2Flags(reader, style))
        style.fill = readFillStyle(reader, shapeVersion);
    else
        style.color = shapeVersion >= 3 ? readRgba(reader) : readRgb(reader);
    return style;
}

Shape readShape(ByteReader &reader, int shapeVersion, bool withStyles)
{
    Shape shape;
    int fillBits = 0;
    int lineBits = 0;
    // Without styles, as in morph shapes, only the byte with the two index widths precedes the
    // records.
    if (withStyles) {
        shape.styles = readStyles(reader, shapeVersion, fillBits, lineBits);
    } else {
        const quint8 bits = reader.u8();
        fillBits = bits >> 4;
        lineBits = bits & 0x0F;
    }
    // The first bit of a record tells an edge (1) from a style change or the end (0). A failed
    // read also leaves the loop, with the records so far kept in the shape.
    while (reader.ok()) {
        if (reader.flag()) {
            const bool straight = reader.flag();
            // The stored width is 2 less than the real one: 3 means 5 bits, so deltas from -16 to
            // 15. The range is 2 to 17 bits.
            const int bits = int(reader.ubits(4)) + 2;
            if (straight) {
                StraightEdge edge;
                // A set bit means both deltas are stored. Otherwise a second bit picks the single
                // one: 1 for vertical, 0 for horizontal.
                if (reader.flag()) {
                    edge.dx = reader.sbits(bits);
                    edge.dy = reader.sbits(bits);
                } else if (reader.flag()) {
                    edge.dy = reader.sbits(bits);
                } else {
                    edge.dx = reader.sbits(bits);
                }
                shape.records.emplace_back(edge);
            } else {
                CurvedEdge edge;
                edge.controlDx = reader.sbits(bits);
                edge.controlDy = reader.sbits(bits);
                edge.anchorDx = reader.sbits(bits);
                edge.anchorDy = reader.sbits(bits);
                shape.records.emplace_back(edge);
            }
            continue;
        }
        // Five zero flags end the shape, so a record that changes nothing cannot be stored.
        const quint32 flags = reader.ubits(5);
        if (flags == 0)
            break;
        StyleChange change;
        if (flags & 0x01) {
            // The move has its own width field, 0 to 31 bits, shared by x and y and without the
            // added 2 of edges.
            const int bits = int(reader.ubits(5));
            const qint32 x = reader.sbits(bits);
            change.moveTo = Point{x, reader.sbits(bits)};
        }
        // The indices of this record use the widths in force before it. New styles are read last
        // and replace both widths, so the new ones count only from the next record on.
        if (flags & 0x02)
            change.fill0 = reader.ubits(fillBits);
        if (flags & 0x04)
            change.fill1 = reader.ubits(fillBits);
        if (flags & 0x08)
            change.line = reader.ubits(lineBits);
        // Allowed from DefineShape2 on, yet Flash also reads it in DefineShape and glyphs.
        if (flags & 0x10)
            change.newStyles = readStyles(reader, shapeVersion, fillBits, lineBits);
        shape.records.emplace_back(std::move(change));
    }
    // Records end at any bit. Skipping to the next byte lets a second shape start where it should,
    // as the end shape of a morph does.
    reader.align();
    return shape;
}

Result<DefineShape> decodeDefineShape(const Tag &tag)
{
    if (auto wrong = detail::checkTag(
            tag, {TagCode::DefineShape, TagCode::DefineShape2, TagCode::DefineShape3, TagCode::DefineShape4}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineShape shape;
    shape.version = defineShapeVersion(tag.code);
    shape.id = reader.u16();
    shape.bounds = readRect(reader);
    // Before version 4 no separate edge bounds are stored, so the shape bounds stand in and
    // callers find the field filled either way.
    shape.edgeBounds = shape.bounds;
    if (shape.version >= 4) {
        shape.edgeBounds = readRect(reader);
        const quint8 flags = reader.u8();
        shape.usesFillWindingRule = flags & 0x04;
        shape.usesNonScalingStrokes = flags & 0x02;
        shape.usesScalingStrokes = flags & 0x01;
    }
    shape.shape = readShape(reader, shape.version, true);
    return detail::finish(reader, tag, std::move(shape));
}

Result<DefineMorphShape> decodeDefineMorphShape(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineMorphShape, TagCode::DefineMorphShape2}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineMorphShape morph;
    morph.version = tag.is(TagCode::DefineMorphShape2) ? 2 : 1;
    morph.id = reader.u16();
    morph.startBounds = readRect(reader);
    morph.endBounds = readRect(reader);
    // Version 1 stores no edge bounds, so both pairs start as copies and version 2 overwrites
    // them.
    morph.startEdgeBounds = morph.startBounds;
    morph.endEdgeBounds = morph.endBounds;
    if (morph.version >= 2) {
        morph.startEdgeBounds = readRect(reader);
        morph.endEdgeBounds = readRect(reader);
        const quint8 flags = reader.u8();
        morph.usesNonScalingStrokes = flags & 0x02;
        morph.usesScalingStrokes = flags & 0x01;
    }
    reader.u32(); // offset of the end edges, which follow the start edges directly
    // The fixed 2 allows the 16-bit count in both morph versions; passing morph.version would turn
    // it off for version 1.
    const qsizetype fillCount = readStyleCount(reader, 2);
    reserveFor(morph.fills, fillCount, reader);
    for (qsizetype i = 0; i < fillCount && reader.ok(); ++i)
        morph.fills.push_back(readMorphFillStyle(reader));
    const qsizetype lineCount = readStyleCount(reader, 2);
    reserveFor(morph.lines, lineCount, reader);
    for (qsizetype i = 0; i < lineCount && reader.ok(); ++i)
        morph.lines.push_back(readMorphLineStyle(reader, morph.version));
    // The two outlines carry no leading styles, since those were read above as start and end
    // pairs. Version 3 makes colours in any new styles inside the records RGBA.
    morph.startShape = readShape(reader, 3, false);
    morph.endShape = readShape(reader, 3, false);
    return detail::finish(reader, tag, std::move(morph));
}

} // namespace swf
