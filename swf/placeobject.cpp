/*
 * Decodes the tags that place, change and remove characters at a depth. Each decoder checks the
 * tag code, reads the body in stored order through a ByteReader and ends in detail::finish. Flag
 * bits decide which optional fields are present, so one field read wrongly would shift those after
 * it. Filter parameters and clip actions stay raw views, so their bytes must outlive the record.
 */
#include "swf/placeobject.h"

#include "swf/tagdecoding.h"

namespace swf {

namespace {

// The parameter bytes of each filter kind; the gradient kinds and convolution depend on counts.
qsizetype filterSize(FilterType type, ByteReader &peek)
{
    // The counts are read through `peek`, so the caller's reader does not move and the count bytes
    // remain part of the parameters. Two gradient colours give 1 + 2 * 5 + 19 = 30 bytes, a 3 by 3
    // convolution 2 + 8 + 36 + 5 = 51.
    switch (type) {
    case FilterType::DropShadow:
        return 23;
    case FilterType::Blur:
        return 9;
    case FilterType::Glow:
        return 15;
    case FilterType::Bevel:
        return 27;
    case FilterType::GradientGlow:
    case FilterType::GradientBevel:
        return 1 + qsizetype(peek.u8()) * 5 + 19;
    case FilterType::Convolution: {
        const qsizetype columns = peek.u8();
        const qsizetype rows = peek.u8();
        return 2 + 8 + columns * rows * 4 + 5;
    }
    case FilterType::ColorMatrix:
        return 80;
    }
    return -1;
}

BlendMode blendMode(quint8 value, ByteReader &reader)
{
    // Values above 14 are rejected; 1 is folded into Normal so that callers compare with one value
    // only.
    if (value > quint8(BlendMode::HardLight)) {
        reader.reject();
        return BlendMode::Normal;
    }
    return value == 1 ? BlendMode::Normal : BlendMode(value);
}

} // namespace

std::vector<Filter> readFilterList(ByteReader &reader)
{
    std::vector<Filter> filters;
    const int count = reader.u8();
    for (int i = 0; i < count && reader.ok(); ++i) {
        const quint8 type = reader.u8();
        // The size of an unknown kind cannot be told, so the next filter could not be found
        // either.
        if (type > quint8(FilterType::GradientBevel)) {
            reader.reject();
            break;
        }
        ByteReader peek(reader.data().sliced(reader.position()));
        const qsizetype size = filterSize(FilterType(type), peek);
        filters.push_back({FilterType(type), reader.bytes(size)});
    }
    return filters;
}

bool PlaceObject::usesFiltersOrBlending() const
{
    return (filters && !filters->empty()) || (blendMode && *blendMode != BlendMode::Normal);
}

Result<PlaceObject> decodePlaceObject(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::PlaceObject, TagCode::PlaceObject2, TagCode::PlaceObject3}))
        return *wrong;
    ByteReader reader(tag.body);
    PlaceObject place;
    if (tag.is(TagCode::PlaceObject)) {
        place.characterId = reader.u16();
        place.depth = reader.u16();
        place.matrix = readMatrix(reader);
        // The colour transform is there only when bytes follow the matrix.
        if (reader.ok() && !reader.atEnd())
            place.colorTransform = readColorTransform(reader);
        return detail::finish(reader, tag, std::move(place));
    }

    place.version = tag.is(TagCode::PlaceObject3) ? 3 : 2;
    // The first flag byte is PlaceObject2's; PlaceObject3 adds a second.
    const quint8 flags1 = reader.u8();
    // A zero here makes the flags2 tests below false for PlaceObject2.
    const quint8 flags2 = place.version == 3 ? reader.u8() : 0;
    place.depth = reader.u16();
    place.hasImage = flags2 & 0x10;
    const bool hasCharacter = flags1 & 0x02;
    // An image placed without a character id carries a class name even when its own flag, 0x08, is
    // clear.
    if ((flags2 & 0x08) || (place.hasImage && !hasCharacter))
        place.className = reader.string();
    place.move = flags1 & 0x01;
    if (hasCharacter)
        place.characterId = reader.u16();
    if (flags1 & 0x04)
        place.matrix = readMatrix(reader);
    if (flags1 & 0x08)
        place.colorTransform = readColorTransformWithAlpha(reader);
    if (flags1 & 0x10)
        place.ratio = reader.u16();
    if (flags1 & 0x20)
        place.name = reader.string();
    if (flags1 & 0x40)
        place.clipDepth = reader.u16();
    if (flags2 & 0x01)
        place.filters = readFilterList(reader);
    if (flags2 & 0x02)
        place.blendMode = blendMode(reader.u8(), reader);
    if (flags2 & 0x04)
        place.cacheAsBitmap = reader.u8() != 0;
    if (flags2 & 0x20)
        place.visible = reader.u8() != 0;
    if (flags2 & 0x40)
        place.backgroundColor = readRgba(reader);
    // Clip actions take the rest of the body, so they must be read last. An empty rest fails,
    // because an empty view in the record means the tag has none.
    if (flags1 & 0x80) {
        place.clipActions = reader.rest();
        if (place.clipActions.isEmpty())
            reader.fail();
    }
    return detail::finish(reader, tag, std::move(place));
}

Result<RemoveObject> decodeRemoveObject(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::RemoveObject, TagCode::RemoveObject2}))
        return *wrong;
    ByteReader reader(tag.body);
    RemoveObject remove;
    if (tag.is(TagCode::RemoveObject)) {
        remove.characterId = reader.u16();
    } else {
        // This form stores only the depth, so characterId stays empty.
        remove.version = 2;
    }
    remove.depth = reader.u16();
    return detail::finish(reader, tag, remove);
}

} // namespace swf
