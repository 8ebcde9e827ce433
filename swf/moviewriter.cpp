/*
 * Encodes plain record values as SWF tags and wraps them into a movie. The record methods build a
 * tag body and hand it to tag(), the one place that appends to m_tags and updates the frame count
 * and the End state. movie() reads that shared state, puts the header before the stream and
 * compresses the result, leaving the writer unchanged. A sprite's timeline is built in a second
 * MovieWriter, whose stream defineSprite() copies into a tag. Tags land in the order of the calls,
 * so a caller adds them in the order the movie needs them.
 */
#include "swf/moviewriter.h"

#include "swf/bytewriter.h"
#include "swf/compress.h"

#include <algorithm>
#include <bit>

namespace swf {

namespace {

// Fills exactly one byte: three flags and 5 bits of passes, or four flags and 4 bits. Passes
// therefore go up to 31, or 15 with onTop. With compositeSource alone and 2 passes the byte is
// 0x22; in the layout with onTop, setting that flag too makes it 0x32.
void writeFilterFlags(ByteWriter &bytes, const FilterParameters &filter, bool withOnTop)
{
    bytes.flag(filter.inner).flag(filter.knockout).flag(filter.compositeSource);
    if (withOnTop)
        bytes.flag(filter.onTop);
    bytes.ubits(quint32(filter.passes), withOnTop ? 4 : 5).align();
}

// Sends the float's bit pattern through u32(), so it gets the same byte order as the integers.
void writeFloat(ByteWriter &bytes, float value) { bytes.u32(std::bit_cast<quint32>(value)); }

} // namespace

// The result has no type byte, because placeObject() writes that in front of the parameters. A
// type that matches no case gives an empty array.
QByteArray filterParameterBytes(const FilterParameters &filter)
{
    ByteWriter bytes;
    const auto blur = [&] { bytes.fixed16(filter.blurX).fixed16(filter.blurY); };
    const auto offset = [&] { bytes.fixed16(filter.angle).fixed16(filter.distance).fixed8(filter.strength); };
    switch (filter.type) {
    case FilterType::DropShadow:
        bytes.rgba(filter.color);
        blur();
        offset();
        writeFilterFlags(bytes, filter, false);
        break;
    case FilterType::Blur:
        blur();
        // Blur has no flags: passes take the high 5 bits and the low 3 stay zero, so 3 passes give
        // 0x18.
        bytes.ubits(quint32(filter.passes), 5).ubits(0, 3);
        break;
    case FilterType::Glow:
        bytes.rgba(filter.color);
        blur();
        bytes.fixed8(filter.strength);
        writeFilterFlags(bytes, filter, false);
        break;
    case FilterType::Bevel:
        bytes.rgba(filter.color).rgba(filter.highlight);
        blur();
        offset();
        writeFilterFlags(bytes, filter, true);
        break;
    case FilterType::GradientGlow:
    case FilterType::GradientBevel:
        // One count serves two runs, first all colours and then all ratios. Both lists must have
        // the same length, at most 255, or whatever follows shifts for a reader.
        bytes.u8(quint8(filter.gradientColors.size()));
        for (const Rgba &color : filter.gradientColors)
            bytes.rgba(color);
        for (quint8 ratio : filter.gradientRatios)
            bytes.u8(ratio);
        blur();
        offset();
        writeFilterFlags(bytes, filter, true);
        break;
    case FilterType::Convolution:
        // The kernel carries no count of its own: a reader works it out as columns times rows, so
        // a 3 by 3 filter must hold 9 values.
        bytes.u8(quint8(filter.columns)).u8(quint8(filter.rows));
        writeFloat(bytes, filter.divisor);
        writeFloat(bytes, filter.bias);
        for (float value : filter.kernel)
            writeFloat(bytes, value);
        // Six zero bits come first, so clamp alone gives 0x02 and preserveAlpha alone 0x01.
        bytes.rgba(filter.defaultColor).ubits(0, 6).flag(filter.clamp).flag(filter.preserveAlpha).align();
        break;
    case FilterType::ColorMatrix:
        for (float value : filter.matrix)
            writeFloat(bytes, value);
        break;
    }
    return bytes.data();
}

MovieWriter::MovieWriter(quint8 version, Rect stage, quint16 frameRate8_8)
    : m_version(version), m_stage(stage), m_frameRate(frameRate8_8)
{
}

// The header packs the code above a 6-bit length, which leaves 10 bits for the code: code 9 with a
// 3-byte body becomes 0x0243. Tags added after an End are still appended.
MovieWriter &MovieWriter::tag(quint16 code, QByteArrayView body, bool longHeader)
{
    ByteWriter header;
    // A length field of 0x3F announces a 32-bit length, so 62 bytes is the longest body a short
    // header can describe; 63 already needs the long form.
    if (longHeader || body.size() >= 0x3F)
        header.u16(quint16(code << 6 | 0x3F)).u32(quint32(body.size()));
    else
        header.u16(quint16(code << 6 | body.size()));
    m_tags.append(header.data());
    m_tags.append(body);
    if (code == quint16(TagCode::ShowFrame))
        ++m_frames;
    // Tells movie() and defineSprite() not to add a second End.
    if (code == quint16(TagCode::End))
        m_ended = true;
    return *this;
}

MovieWriter &MovieWriter::setBackgroundColor(const Rgba &color)
{
    return tag(TagCode::SetBackgroundColor, ByteWriter().rgb(color).data());
}

MovieWriter &MovieWriter::fileAttributes(quint32 flags)
{
    return tag(TagCode::FileAttributes, ByteWriter().u32(flags).data());
}

MovieWriter &MovieWriter::frameLabel(const QString &name, bool namedAnchor)
{
    ByteWriter body;
    body.string(name);
    // The extra byte exists only for an anchor; a plain label ends with its string.
    if (namedAnchor)
        body.u8(1);
    return tag(TagCode::FrameLabel, body.data());
}

MovieWriter &MovieWriter::defineShape(const DefineShape &shape)
{
    static constexpr TagCode codes[] = {TagCode::DefineShape, TagCode::DefineShape2, TagCode::DefineShape3,
                                        TagCode::DefineShape4};
    ByteWriter body;
    body.u16(shape.id).rect(shape.bounds);
    if (shape.version >= 4) {
        body.rect(shape.edgeBounds);
        body.u8(quint8((shape.usesFillWindingRule ? 0x04 : 0) | (shape.usesNonScalingStrokes ? 0x02 : 0) |
                       (shape.usesScalingStrokes ? 0x01 : 0)));
    }
    body.shape(shape.shape, shape.version, true);
    // The version picks the tag code, so version 3 takes index 2. The clamp keeps the index inside
    // the table for values outside 1 to 4.
    return tag(codes[std::clamp(shape.version, 1, 4) - 1], body.data());
}

MovieWriter &MovieWriter::defineBitsLossless(const DefineBitsLossless &bitmap, QByteArrayView pixels)
{
    ByteWriter body;
    body.u16(bitmap.id).u8(quint8(bitmap.format)).u16(bitmap.width).u16(bitmap.height);
    // The table size is stored less one so that 256 colours fit a byte as 255. The table needs at
    // least one entry, since 0 would also wrap to 255.
    if (bitmap.format == LosslessFormat::ColorMapped8)
        body.u8(quint8(bitmap.colorTableSize - 1));
    body.bytes(zlibCompress(pixels));
    return tag(bitmap.version == 2 ? TagCode::DefineBitsLossless2 : TagCode::DefineBitsLossless, body.data());
}

MovieWriter &MovieWriter::placeObject(const PlaceObject &place)
{
    ByteWriter body;
    // Version 1 has no flags to mark a field as absent, so a missing id becomes 0 and a missing
    // matrix the default one. The colour transform comes last because a reader knows it only by
    // the bytes left over.
    if (place.version == 1) {
        body.u16(place.characterId.value_or(0)).u16(place.depth).matrix(place.matrix.value_or(Matrix{}));
        if (place.colorTransform)
            body.colorTransform(*place.colorTransform, false);
        return tag(TagCode::PlaceObject, body.data());
    }
    // Each bit says that a field follows, except move, which is itself the value. Moving a
    // character with a new matrix gives 0x04 | 0x01 = 0x05.
    body.u8(quint8((place.hasClipActions() ? 0x80 : 0) | (place.clipDepth ? 0x40 : 0) | (place.name ? 0x20 : 0) |
                   (place.ratio ? 0x10 : 0) | (place.colorTransform ? 0x08 : 0) | (place.matrix ? 0x04 : 0) |
                   (place.characterId ? 0x02 : 0) | (place.move ? 0x01 : 0)));
    if (place.version >= 3)
        body.u8(quint8((place.backgroundColor ? 0x40 : 0) | (place.visible ? 0x20 : 0) | (place.hasImage ? 0x10 : 0) |
                       (place.className ? 0x08 : 0) | (place.cacheAsBitmap ? 0x04 : 0) | (place.blendMode ? 0x02 : 0) |
                       (place.filters ? 0x01 : 0)));
    // From here the order must match decodePlaceObject(): the fields carry no names or lengths, so
    // one out of place would garble those after it.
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
    // For version 2 these fields are left out even when set, as there was no second flag byte to
    // announce them.
    if (place.version >= 3) {
        if (place.filters) {
            // An empty but present list still writes its count of 0, matching the flag set above.
            // The count is one byte, so at most 255 filters fit.
            body.u8(quint8(place.filters->size()));
            for (const Filter &filter : *place.filters)
                body.u8(quint8(filter.type)).bytes(filter.parameters);
        }
        if (place.blendMode)
            body.u8(quint8(*place.blendMode));
        // The flag marks presence and this byte holds the value, so an explicit false differs from
        // a field that was not set.
        if (place.cacheAsBitmap)
            body.u8(*place.cacheAsBitmap ? 1 : 0);
        if (place.visible)
            body.u8(*place.visible ? 1 : 0);
        if (place.backgroundColor)
            body.rgba(*place.backgroundColor);
    }
    // Must stay last: the decoder takes everything left in the body as clip actions.
    body.bytes(place.clipActions);
    return tag(place.version >= 3 ? TagCode::PlaceObject3 : TagCode::PlaceObject2, body.data());
}

MovieWriter &MovieWriter::removeObject(quint16 characterId, quint16 depth)
{
    return tag(TagCode::RemoveObject, ByteWriter().u16(characterId).u16(depth).data());
}

MovieWriter &MovieWriter::removeObject2(quint16 depth)
{
    return tag(TagCode::RemoveObject2, ByteWriter().u16(depth).data());
}

MovieWriter &MovieWriter::doAction(QByteArrayView bytecode) { return tag(TagCode::DoAction, bytecode); }

MovieWriter &MovieWriter::soundStreamHead(const SoundStreamHead &head)
{
    ByteWriter body;
    body.soundFormat(head.playback).soundFormat(head.stream).u16(head.samplesPerBlock);
    if (head.latencySeek)
        body.i16(*head.latencySeek);
    return tag(head.version == 2 ? TagCode::SoundStreamHead2 : TagCode::SoundStreamHead, body.data());
}

MovieWriter &MovieWriter::soundStreamBlock(QByteArrayView data) { return tag(TagCode::SoundStreamBlock, data); }

MovieWriter &MovieWriter::defineSound(const DefineSound &sound)
{
    return tag(TagCode::DefineSound,
               ByteWriter().u16(sound.id).soundFormat(sound.format).u32(sound.sampleCount).bytes(sound.data).data());
}

MovieWriter &MovieWriter::startSound(const StartSound &start)
{
    ByteWriter body;
    // The same test chooses the body's first field here and the tag code below; the two have to
    // agree.
    if (start.soundId)
        body.u16(*start.soundId);
    else
        body.string(start.className);
    body.soundInfo(start.info);
    return tag(start.soundId ? TagCode::StartSound : TagCode::StartSound2, body.data());
}

// Copies the timeline's stream as it is now, so later additions to it do not show up here. The
// frame count is written as given, not taken from the timeline, and the sprite's own frames do not
// count towards this writer's.
MovieWriter &MovieWriter::defineSprite(quint16 id, quint16 frameCount, const MovieWriter &timeline)
{
    ByteWriter body;
    body.u16(id).u16(frameCount).bytes(timeline.m_tags);
    // A zero u16 is a whole End tag: code 0, length 0.
    if (!timeline.m_ended)
        body.u16(0);
    return tag(TagCode::DefineSprite, body.data());
}

MovieWriter &MovieWriter::declareFrameCount(quint16 frames)
{
    m_declaredFrames = frames;
    return *this;
}

MovieWriter &MovieWriter::declareLength(quint32 length)
{
    m_declaredLength = length;
    return *this;
}

// Adds a missing End to the output only, so more tags can be added afterwards and movie() called
// again.
QByteArray MovieWriter::movie(Compression compression) const
{
    ByteWriter rest;
    // A declared count replaces the counted ShowFrame tags; the counted one is cut to 16 bits.
    rest.rect(m_stage).u16(m_frameRate).u16(m_declaredFrames.value_or(quint16(m_frames))).bytes(m_tags);
    if (!m_ended)
        rest.u16(0);
    const QByteArray body = rest.data();
    // The length covers the uncompressed movie, including the 8 bytes of signature, version and
    // length, so a 100-byte body declares 108 under any compression.
    const quint32 length = m_declaredLength.value_or(quint32(8 + body.size()));
    // Indexed by the value of Compression, so both must keep the same order.
    static constexpr const char *signatures[] = {"FWS", "CWS", "ZWS"};
    ByteWriter file;
    file.bytes(signatures[int(compression)]).u8(m_version).u32(length);
    switch (compression) {
    case Compression::None:
        file.bytes(body);
        break;
    case Compression::Zlib:
        file.bytes(zlibCompress(body));
        break;
    case Compression::Lzma:
        file.bytes(swfLzmaCompress(body));
        break;
    }
    return file.data();
}

} // namespace swf
