/*
 * Locates the character ids inside a tag's body, so that they can be read or rewritten in place. A
 * table tells what the id at the start of each known tag means, and small partial decoders find
 * ids that lie further in. characterIdPositions() combines the two and calls itself for a sprite's
 * children. An empty optional means the ids cannot be listed completely, while an empty vector
 * means that none were found.
 */
#include "swf/characterrefs.h"

#include "swf/basictypes.h"
#include "swf/bytereader.h"
#include "swf/shape.h"

#include <algorithm>

namespace swf {

namespace {

// Defines and AddsTo mark a leading id that ownCharacterId() returns. For positions, every role
// but NamesNone contributes offset 0.
enum class Role : quint8 {
    Defines,    // the id at the start is the character's
    AddsTo,     // the id at the start is a character defined before
    NamesFirst, // the id at the start is one it uses
    NamesNone,
};

struct TagRole
{
    TagCode code;
    Role role;
};

// Tags with ids past the start, or none at all, are worked out below.
// clang-format off
constexpr TagRole roleTable[] = {
    {TagCode::DefineShape, Role::Defines}, {TagCode::DefineShape2, Role::Defines},
    {TagCode::DefineShape3, Role::Defines}, {TagCode::DefineShape4, Role::Defines},
    {TagCode::DefineMorphShape, Role::Defines}, {TagCode::DefineMorphShape2, Role::Defines},
    {TagCode::DefineBitsLossless, Role::Defines}, {TagCode::DefineBitsLossless2, Role::Defines},
    {TagCode::DefineBitsJpeg2, Role::Defines}, {TagCode::DefineBitsJpeg3, Role::Defines},
    {TagCode::DefineBitsJpeg4, Role::Defines}, {TagCode::DefineSound, Role::Defines},
    {TagCode::DefineFont, Role::Defines}, {TagCode::DefineFont2, Role::Defines},
    {TagCode::DefineFont3, Role::Defines}, {TagCode::DefineVideoStream, Role::Defines},
    {TagCode::DefineEditText, Role::Defines}, {TagCode::DefineSprite, Role::Defines},
    {TagCode::DefineFontInfo, Role::AddsTo}, {TagCode::DefineFontInfo2, Role::AddsTo},
    {TagCode::DefineFontAlignZones, Role::AddsTo}, {TagCode::DefineFontName, Role::AddsTo},
    {TagCode::DefineScalingGrid, Role::AddsTo}, {TagCode::DoInitAction, Role::AddsTo},
    {TagCode::PlaceObject, Role::NamesFirst}, {TagCode::RemoveObject, Role::NamesFirst},
    {TagCode::StartSound, Role::NamesFirst}, {TagCode::VideoFrame, Role::NamesFirst},
    {TagCode::PlaceObject2, Role::NamesNone}, {TagCode::PlaceObject3, Role::NamesNone},
    {TagCode::End, Role::NamesNone}, {TagCode::ShowFrame, Role::NamesNone},
    {TagCode::DoAction, Role::NamesNone}, {TagCode::FrameLabel, Role::NamesNone},
    {TagCode::RemoveObject2, Role::NamesNone}, {TagCode::SoundStreamHead, Role::NamesNone},
    {TagCode::SoundStreamHead2, Role::NamesNone}, {TagCode::SoundStreamBlock, Role::NamesNone},
};
// clang-format on

std::optional<Role> roleOf(const Tag &tag)
{
    // A tag without a row has no role, which differs from NamesNone: both public functions then
    // return nothing. A new tag code needs a row before its ids can be found.
    const auto found = std::find_if(std::begin(roleTable), std::end(roleTable),
                                    [&tag](const TagRole &row) { return row.code == tag.code; });
    return found == std::end(roleTable) ? std::nullopt : std::optional(found->role);
}

bool isShape(const Tag &tag)
{
    return tag.is(TagCode::DefineShape) || tag.is(TagCode::DefineShape2) || tag.is(TagCode::DefineShape3) ||
           tag.is(TagCode::DefineShape4);
}

// Relies on the order of the enum: every bitmap fill type must have a value at or above
// RepeatingBitmap, and every other type one below it.
bool isBitmapFill(FillType type) { return type >= FillType::RepeatingBitmap; }

bool stylesFillWithBitmaps(const ShapeStyles &styles)
{
    return std::any_of(styles.fills.begin(), styles.fills.end(),
                       [](const FillStyle &fill) { return isBitmapFill(fill.type); }) ||
           std::any_of(styles.lines.begin(), styles.lines.end(),
                       [](const LineStyle &line) { return line.fill && isBitmapFill(line.fill->type); });
}

// Bitmap fills name their bitmaps deep inside the shape's bits.
bool fillsWithBitmaps(const Tag &tag)
{
    if (isShape(tag)) {
        const auto shape = decodeDefineShape(tag);
        // A shape that cannot be decoded counts as filled with bitmaps, so the caller gives up on
        // it instead of missing an id.
        if (!shape || stylesFillWithBitmaps(shape->shape.styles))
            return true;
        // Change records can bring in further style lists, so checking the initial styles alone is
        // not enough.
        return std::any_of(shape->shape.records.begin(), shape->shape.records.end(), [](const ShapeRecord &record) {
            const auto *change = std::get_if<StyleChange>(&record);
            return change && change->newStyles && stylesFillWithBitmaps(*change->newStyles);
        });
    }
    if (tag.is(TagCode::DefineMorphShape) || tag.is(TagCode::DefineMorphShape2)) {
        const auto morph = decodeDefineMorphShape(tag);
        return !morph || std::any_of(morph->fills.begin(), morph->fills.end(), [](const MorphFillStyle &fill) {
            return isBitmapFill(fill.type);
        }) || std::any_of(morph->lines.begin(), morph->lines.end(), [](const MorphLineStyle &line) {
            return line.fill && isBitmapFill(line.fill->type);
        });
    }
    return false;
}

std::optional<qsizetype> placedIdPosition(const Tag &tag)
{
    // Walks the fields before the id, since their length varies. The id lies at offset 3 in
    // PlaceObject2, and at 4 in PlaceObject3 when no string comes before it.
    ByteReader reader(tag.body);
    const quint8 flags = reader.u8();
    const quint8 flags2 = tag.is(TagCode::PlaceObject3) ? reader.u8() : 0;
    reader.u16(); // depth
    const bool hasCharacter = flags & 0x02;
    // This string sits between the depth and the id, so it has to be read past or the position
    // would point into its text.
    if ((flags2 & 0x08) || ((flags2 & 0x10) && !hasCharacter))
        reader.string();
    // Taken before the id is read; the read after it only proves that the two bytes exist.
    const qsizetype position = reader.position();
    reader.u16();
    if (!reader.ok())
        return std::nullopt;
    return hasCharacter ? std::optional(position) : std::nullopt;
}

std::optional<qsizetype> editTextFontPosition(const Tag &tag)
{
    // The rectangle is packed in bits and has no fixed size, so the font id's offset comes from
    // reading up to it. Bit 0x01 of the first flag byte tells whether the id is there.
    ByteReader reader(tag.body);
    reader.u16();
    readRect(reader);
    const quint8 flags = reader.u8();
    reader.u8();
    const qsizetype position = reader.position();
    reader.u16();
    return reader.ok() && (flags & 0x01) ? std::optional(position) : std::nullopt;
}

} // namespace

std::optional<quint16> ownCharacterId(const Tag &tag)
{
    const std::optional<Role> role = roleOf(tag);
    if (!role || (*role != Role::Defines && *role != Role::AddsTo) || tag.body.size() < 2)
        return std::nullopt;
    // Low byte first: 34 12 gives 0x1234. The quint8 casts keep a byte of 0x80 or more from being
    // extended as a negative char.
    return quint16(quint8(tag.body[0]) | quint8(tag.body[1]) << 8);
}

std::optional<std::vector<qsizetype>> characterIdPositions(const Tag &tag)
{
    const std::optional<Role> role = roleOf(tag);
    // Gives up on the whole tag, because a partial list would leave some ids unchanged when the
    // others are renumbered. The bitmap test stands last since it decodes the entire shape.
    if (!role || (*role != Role::NamesNone && tag.body.size() < 2) || fillsWithBitmaps(tag))
        return std::nullopt;
    std::vector<qsizetype> positions;
    if (*role != Role::NamesNone)
        positions.push_back(0);
    if (tag.is(TagCode::PlaceObject2) || tag.is(TagCode::PlaceObject3)) {
        if (tag.body.size() < 3)
            return std::nullopt;
        if (const auto position = placedIdPosition(tag))
            positions.push_back(*position);
    } else if (tag.is(TagCode::DefineEditText)) {
        if (const auto position = editTextFontPosition(tag))
            positions.push_back(*position);
    } else if (tag.is(TagCode::DefineSprite)) {
        for (const Tag &child : tag.children) {
            const auto inner = characterIdPositions(child);
            // One child that cannot be listed, or a sprite nested in this one, rules out the whole
            // sprite.
            if (!inner || child.is(TagCode::DefineSprite))
                return std::nullopt;
            // Turns the child's offsets into offsets in the sprite's body. This needs the child's
            // body to be a view into the same memory as the sprite's: a child body starting at 20
            // with an id at 3 gives 23.
            const qsizetype start = child.body.data() - tag.body.data();
            for (const qsizetype position : *inner)
                positions.push_back(start + position);
        }
    }
    return positions;
}

} // namespace swf
