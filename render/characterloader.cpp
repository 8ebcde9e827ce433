/*
 * Turns a tag into a library entry through a table that pairs tag codes with loaders.
 * loadCharacter() finds the row, and the loader decodes the tag and passes the record to one add
 * or set method of the library. Tags should be loaded in the movie's order, because text looks up
 * its fonts at the moment it is added.
 */
#include "render/characterloader.h"

#include "swf/bitmap.h"
#include "swf/font.h"
#include "swf/shape.h"

namespace render {

namespace {

// Both functions are template arguments, so each pair becomes a plain function with the one
// signature the table can hold.
template <auto decode, auto add> LoadResult decodeAndAdd(CharacterLibrary &library, const swf::Tag &tag)
{
    auto record = decode(tag);
    // Returning before the library is touched keeps a damaged tag from replacing an earlier entry
    // with the same id.
    if (!record)
        return LoadResult::Damaged;
    (library.*add)(record.value());
    return LoadResult::Added;
}

using Loader = LoadResult (*)(CharacterLibrary &, const swf::Tag &);
using AddLossless = void (CharacterLibrary::*)(const swf::DefineBitsLossless &);
using AddJpeg = void (CharacterLibrary::*)(const swf::DefineBitsJpeg &);
// addBitmap is overloaded, and an auto template parameter cannot choose between overloads; the
// typed constants pick one each.
constexpr AddLossless addLossless = &CharacterLibrary::addBitmap;
constexpr AddJpeg addJpeg = &CharacterLibrary::addBitmap;

// The decoder receives the whole tag, so one loader can serve several tag versions, as this one
// does for DefineShape to DefineShape4.
constexpr Loader shapeLoader = decodeAndAdd<swf::decodeDefineShape, &CharacterLibrary::addShape>;
constexpr Loader morphLoader = decodeAndAdd<swf::decodeDefineMorphShape, &CharacterLibrary::addMorphShape>;
constexpr Loader fontLoader = decodeAndAdd<swf::decodeDefineFont, &CharacterLibrary::addFont>;
constexpr Loader textLoader = decodeAndAdd<swf::decodeDefineText, &CharacterLibrary::addText>;
constexpr Loader losslessLoader = decodeAndAdd<swf::decodeDefineBitsLossless, addLossless>;
constexpr Loader jpegLoader = decodeAndAdd<swf::decodeDefineBitsJpeg, addJpeg>;
// The tables are no character of their own, yet loading them reports Added like the rest.
constexpr Loader tablesLoader = decodeAndAdd<swf::decodeJpegTables, &CharacterLibrary::setJpegTables>;

// clang-format off
constexpr struct { swf::TagCode code; Loader load; } loaders[] = {
    {swf::TagCode::DefineShape, shapeLoader},
    {swf::TagCode::DefineShape2, shapeLoader},
    {swf::TagCode::DefineShape3, shapeLoader},
    {swf::TagCode::DefineShape4, shapeLoader},
    {swf::TagCode::DefineMorphShape, morphLoader},
    {swf::TagCode::DefineMorphShape2, morphLoader},
    {swf::TagCode::DefineFont, fontLoader},
    {swf::TagCode::DefineFont2, fontLoader},
    {swf::TagCode::DefineFont3, fontLoader},
    {swf::TagCode::DefineText, textLoader},
    {swf::TagCode::DefineText2, textLoader},
    {swf::TagCode::DefineBitsLossless, losslessLoader},
    {swf::TagCode::DefineBitsLossless2, losslessLoader},
    {swf::TagCode::DefineBits, jpegLoader},
    {swf::TagCode::DefineBitsJpeg2, jpegLoader},
    {swf::TagCode::DefineBitsJpeg3, jpegLoader},
    {swf::TagCode::DefineBitsJpeg4, jpegLoader},
    {swf::TagCode::JpegTables, tablesLoader},
};
// clang-format on

} // namespace

LoadResult loadCharacter(CharacterLibrary &library, const swf::Tag &tag)
{
    // Each code has one row, so the first match decides. A code without a row is a normal outcome,
    // reported apart from damage.
    for (const auto &row : loaders) {
        if (row.code == tag.code)
            return row.load(library, tag);
    }
    return LoadResult::NotDrawable;
}

} // namespace render
