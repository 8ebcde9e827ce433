/*
 * Decodes the tags that put characters on the display list and take them off. Each decoder checks
 * the tag code, reads the body front to back through one ByteReader, and passes reader and record
 * to detail::finish() for the result. Reads are mostly not checked one by one, so the reader
 * carries a failure to that last step.
 */
#include "swf/placeobject.h"

#include "swf/tagdecoding.h"

namespace swf {

namespace {

BlendMode blendMode(quint8 value, ByteReader &reader)
{
    // The Normal returned after reject() is only a filler.
    if (value > quint8(BlendMode::HardLight)) {
        reader.reject();
        return BlendMode::Normal;
    }
    return value == 1 ? BlendMode::Normal : BlendMode(value);
}

} // namespace

bool PlaceObject::usesFiltersOrBlending() const
{
    // An empty filter list or an explicit Normal counts as no effect.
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
    // Zero for PlaceObject2, so the version 3 tests below all fail and one path serves both tags.
    const quint8 flags2 = place.version == 3 ? reader.u8() : 0;
    place.depth = reader.u16();
    place.hasImage = flags2 & 0x10;
    const bool hasCharacter = flags1 & 0x02;
    // An image without a character id needs a class name even when its own flag is clear: flags1
    // 0x00 with flags2 0x10 still reads one.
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
    if (flags1 & 0x80) {
        place.clipActions = reader.rest();
        // A set flag with no bytes behind it fails, since hasClipActions() could not tell it from
        // a tag without clip actions.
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
    // Only the older tag has an id before the depth; for RemoveObject2 characterId stays empty.
    if (tag.is(TagCode::RemoveObject)) {
        remove.characterId = reader.u16();
    } else {
        remove.version = 2;
    }
    remove.depth = reader.u16();
    return detail::finish(reader, tag, remove);
}

} // namespace swf
