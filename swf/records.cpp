/*
 * Turns a tag into one variant type by picking the decoder for its code, and tells whether a movie
 * uses ActionScript 3. The decoders return different Result types, which wrap() brings to a common
 * Result<Record>. Nothing is cached: each call decodes the tag again.
 */
#include "swf/records.h"

namespace swf {

namespace {

// An error passes through unchanged. The value is moved out and turned into a Record explicitly,
// since going from T to Record to Result<Record> would take two user-defined conversions, more
// than C++ applies implicitly.
template <typename T> Result<Record> wrap(Result<T> decoded)
{
    if (!decoded)
        return decoded.error();
    return Record(std::move(decoded).value());
}

} // namespace

Result<Record> decodeRecord(const Tag &tag)
{
    // Codes that share a decoder are versions or close relatives of one record, and the decoder
    // gets the whole tag, so it can still tell them apart by code. A new tag kind needs a case
    // here as well as a type in the Record variant; without the case it silently ends up as
    // NoRecord.
    switch (tag.code) {
    case TagCode::DefineShape:
    case TagCode::DefineShape2:
    case TagCode::DefineShape3:
    case TagCode::DefineShape4:
        return wrap(decodeDefineShape(tag));
    case TagCode::DefineMorphShape:
    case TagCode::DefineMorphShape2:
        return wrap(decodeDefineMorphShape(tag));
    case TagCode::DefineBits:
    case TagCode::DefineBitsJpeg2:
    case TagCode::DefineBitsJpeg3:
    case TagCode::DefineBitsJpeg4:
        return wrap(decodeDefineBitsJpeg(tag));
    case TagCode::JpegTables:
        return wrap(decodeJpegTables(tag));
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2:
        return wrap(decodeDefineBitsLossless(tag));
    case TagCode::DefineFont:
    case TagCode::DefineFont2:
    case TagCode::DefineFont3:
        return wrap(decodeDefineFont(tag));
    case TagCode::DefineFontInfo:
    case TagCode::DefineFontInfo2:
        return wrap(decodeDefineFontInfo(tag));
    case TagCode::DefineText:
    case TagCode::DefineText2:
        return wrap(decodeDefineText(tag));
    case TagCode::DefineEditText:
        return wrap(decodeDefineEditText(tag));
    case TagCode::CsmTextSettings:
        return wrap(decodeCsmTextSettings(tag));
    case TagCode::PlaceObject:
    case TagCode::PlaceObject2:
    case TagCode::PlaceObject3:
        return wrap(decodePlaceObject(tag));
    case TagCode::RemoveObject:
    case TagCode::RemoveObject2:
        return wrap(decodeRemoveObject(tag));
    case TagCode::FrameLabel:
        return wrap(decodeFrameLabel(tag));
    case TagCode::SetBackgroundColor:
        return wrap(decodeSetBackgroundColor(tag));
    case TagCode::DefineSprite:
        return wrap(decodeDefineSprite(tag));
    case TagCode::FileAttributes:
        return wrap(decodeFileAttributes(tag));
    case TagCode::ScriptLimits:
        return wrap(decodeScriptLimits(tag));
    case TagCode::SetTabIndex:
        return wrap(decodeSetTabIndex(tag));
    case TagCode::ProductInfo:
        return wrap(decodeProductInfo(tag));
    case TagCode::Metadata:
        return wrap(decodeMetadata(tag));
    case TagCode::Protect:
    case TagCode::EnableDebugger:
    case TagCode::EnableDebugger2:
        return wrap(decodeDebugProtection(tag));
    case TagCode::DebugId:
        return wrap(decodeDebugId(tag));
    // Both codes give an AssetList, so the variant type alone does not say which tag it came from.
    case TagCode::ExportAssets:
    case TagCode::SymbolClass:
        return wrap(decodeAssetList(tag));
    case TagCode::DoAbc:
    case TagCode::DoAbc2:
        return wrap(decodeDoAbc(tag));
    case TagCode::DoAction:
        return wrap(decodeDoAction(tag));
    case TagCode::DoInitAction:
        return wrap(decodeDoInitAction(tag));
    case TagCode::SoundStreamHead:
    case TagCode::SoundStreamHead2:
        return wrap(decodeSoundStreamHead(tag));
    case TagCode::SoundStreamBlock:
        return wrap(decodeSoundStreamBlock(tag));
    case TagCode::DefineSound:
        return wrap(decodeDefineSound(tag));
    case TagCode::StartSound:
    case TagCode::StartSound2:
        return wrap(decodeStartSound(tag));
    case TagCode::DefineVideoStream:
        return wrap(decodeDefineVideoStream(tag));
    case TagCode::VideoFrame:
        return wrap(decodeVideoFrame(tag));
    case TagCode::DefineButton:
    case TagCode::DefineButton2:
        return wrap(decodeDefineButton(tag));
    case TagCode::DefineButtonSound:
        return wrap(decodeDefineButtonSound(tag));
    case TagCode::DefineButtonCxform:
        return wrap(decodeDefineButtonCxform(tag));
    // A tag without a decoder is a success, so callers can tell it from a damaged tag, which gives
    // an error.
    default:
        return Record(NoRecord{});
    }
}

bool usesActionScript3(const Movie &movie)
{
    // Only the top-level tags are searched, not the children of sprites. The first sign found
    // settles the answer.
    for (const Tag &tag : movie.tags) {
        if (tag.is(TagCode::DoAbc) || tag.is(TagCode::DoAbc2) || tag.is(TagCode::SymbolClass))
            return true;
        if (tag.is(TagCode::FileAttributes)) {
            // Attributes that fail to decode count as no sign, and the search goes on, so a later
            // DoAbc or SymbolClass can still give true.
            const Result<FileAttributes> attributes = decodeFileAttributes(tag);
            if (attributes && attributes->actionScript3)
                return true;
        }
    }
    return false;
}

} // namespace swf
