/*
 * Maps numeric tag codes to their names through one constant table. The lookup is a binary search,
 * so the rows must ascend by code; a row out of place fails the static_assert and stops the build.
 * That check lets two equal neighbours pass, and it does not notice an enumerator without a row,
 * which the lookup then treats as unknown. tagName builds on findTagCode and adds a fallback text.
 * Nothing here changes at run time, so the functions can be called from several threads.
 */
#include "swf/tagcode.h"

#include <algorithm>
#include <array>

namespace swf {

namespace {

// clang-format off
constexpr std::array entries = std::to_array<TagCodeEntry>({
    {TagCode::End, "End"},
    {TagCode::ShowFrame, "ShowFrame"},
    {TagCode::DefineShape, "DefineShape"},
    {TagCode::FreeCharacter, "FreeCharacter"},
    {TagCode::PlaceObject, "PlaceObject"},
    {TagCode::RemoveObject, "RemoveObject"},
    {TagCode::DefineBits, "DefineBits"},
    {TagCode::DefineButton, "DefineButton"},
    {TagCode::JpegTables, "JPEGTables"},
    {TagCode::SetBackgroundColor, "SetBackgroundColor"},
    {TagCode::DefineFont, "DefineFont"},
    {TagCode::DefineText, "DefineText"},
    {TagCode::DoAction, "DoAction"},
    {TagCode::DefineFontInfo, "DefineFontInfo"},
    {TagCode::DefineSound, "DefineSound"},
    {TagCode::StartSound, "StartSound"},
    {TagCode::DefineButtonSound, "DefineButtonSound"},
    {TagCode::SoundStreamHead, "SoundStreamHead"},
    {TagCode::SoundStreamBlock, "SoundStreamBlock"},
    {TagCode::DefineBitsLossless, "DefineBitsLossless"},
    {TagCode::DefineBitsJpeg2, "DefineBitsJPEG2"},
    {TagCode::DefineShape2, "DefineShape2"},
    {TagCode::DefineButtonCxform, "DefineButtonCxform"},
    {TagCode::Protect, "Protect"},
    {TagCode::PathsArePostScript, "PathsArePostScript"},
    {TagCode::PlaceObject2, "PlaceObject2"},
    {TagCode::RemoveObject2, "RemoveObject2"},
    {TagCode::SyncFrame, "SyncFrame"},
    {TagCode::FreeAll, "FreeAll"},
    {TagCode::DefineShape3, "DefineShape3"},
    {TagCode::DefineText2, "DefineText2"},
    {TagCode::DefineButton2, "DefineButton2"},
    {TagCode::DefineBitsJpeg3, "DefineBitsJPEG3"},
    {TagCode::DefineBitsLossless2, "DefineBitsLossless2"},
    {TagCode::DefineEditText, "DefineEditText"},
    {TagCode::DefineVideo, "DefineVideo"},
    {TagCode::DefineSprite, "DefineSprite"},
    {TagCode::NameCharacter, "NameCharacter"},
    {TagCode::ProductInfo, "ProductInfo"},
    {TagCode::DefineTextFormat, "DefineTextFormat"},
    {TagCode::FrameLabel, "FrameLabel"},
    {TagCode::SoundStreamHead2, "SoundStreamHead2"},
    {TagCode::DefineMorphShape, "DefineMorphShape"},
    {TagCode::GenerateFrame, "GenerateFrame"},
    {TagCode::DefineFont2, "DefineFont2"},
    {TagCode::GeneratorCommand, "GeneratorCommand"},
    {TagCode::DefineCommandObject, "DefineCommandObject"},
    {TagCode::CharacterSet, "CharacterSet"},
    {TagCode::ExternalFont, "ExternalFont"},
    {TagCode::ExportAssets, "ExportAssets"},
    {TagCode::ImportAssets, "ImportAssets"},
    {TagCode::EnableDebugger, "EnableDebugger"},
    {TagCode::DoInitAction, "DoInitAction"},
    {TagCode::DefineVideoStream, "DefineVideoStream"},
    {TagCode::VideoFrame, "VideoFrame"},
    {TagCode::DefineFontInfo2, "DefineFontInfo2"},
    {TagCode::DebugId, "DebugID"},
    {TagCode::EnableDebugger2, "EnableDebugger2"},
    {TagCode::ScriptLimits, "ScriptLimits"},
    {TagCode::SetTabIndex, "SetTabIndex"},
    {TagCode::FileAttributes, "FileAttributes"},
    {TagCode::PlaceObject3, "PlaceObject3"},
    {TagCode::ImportAssets2, "ImportAssets2"},
    {TagCode::DoAbc, "DoABC"},
    {TagCode::DefineFontAlignZones, "DefineFontAlignZones"},
    {TagCode::CsmTextSettings, "CSMTextSettings"},
    {TagCode::DefineFont3, "DefineFont3"},
    {TagCode::SymbolClass, "SymbolClass"},
    {TagCode::Metadata, "Metadata"},
    {TagCode::DefineScalingGrid, "DefineScalingGrid"},
    {TagCode::DoAbc2, "DoABC2"},
    {TagCode::DefineShape4, "DefineShape4"},
    {TagCode::DefineMorphShape2, "DefineMorphShape2"},
    {TagCode::DefineSceneAndFrameLabelData, "DefineSceneAndFrameLabelData"},
    {TagCode::DefineBinaryData, "DefineBinaryData"},
    {TagCode::DefineFontName, "DefineFontName"},
    {TagCode::StartSound2, "StartSound2"},
    {TagCode::DefineBitsJpeg4, "DefineBitsJPEG4"},
    {TagCode::DefineFont4, "DefineFont4"},
    {TagCode::EnableTelemetry, "EnableTelemetry"},
    {TagCode::PlaceObject4, "PlaceObject4"},
});
// clang-format on

static_assert(std::is_sorted(entries.begin(), entries.end(),
                             [](const TagCodeEntry &a, const TagCodeEntry &b) { return a.code < b.code; }));

} // namespace

// A view of the table itself, without a copy. It stays valid for the whole run of the program.
std::span<const TagCodeEntry> tagCodes() { return entries; }

// Takes the raw number rather than a TagCode, since a tag may carry a value without an enumerator.
// The pointer leads into the constant table, so callers neither free it nor need to copy the
// entry.
const TagCodeEntry *findTagCode(quint16 code)
{
    // Finds the first row whose code is not below the wanted one, which need not be a match: 16
    // has no row and lands on DefineButtonSound, 17.
    const auto it = std::lower_bound(entries.begin(), entries.end(), code,
                                     [](const TagCodeEntry &entry, quint16 c) { return quint16(entry.code) < c; });
    // The end test must come first, because a code above the last row, such as 700, leaves no row
    // to look at. The comparison then rejects a mere neighbour, as for 16. &*it turns the iterator
    // into a plain pointer.
    return it != entries.end() && quint16(it->code) == code ? &*it : nullptr;
}

QString tagName(quint16 code)
{
    // The length is passed along because a string_view does not promise a terminating zero.
    if (const TagCodeEntry *entry = findTagCode(code))
        return QString::fromLatin1(entry->name.data(), qsizetype(entry->name.size()));
    // Gives a text for every code, so the error messages of checkTag and finish can name a tag
    // outside the table too: 16 becomes "Unknown(16)". Different unknown codes get different
    // texts.
    return QStringLiteral("Unknown(%1)").arg(code);
}

} // namespace swf
