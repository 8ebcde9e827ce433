#pragma once

#include <QString>

#include <span>
#include <string_view>

namespace swf {

// Every tag code the format defines. A Tag's code may hold any other value too (recorder markers such
// as 700, 706, 750, 751, 996-999): those are unknown and skipped by users.
enum class TagCode : quint16 {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    FreeCharacter = 3,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PathsArePostScript = 25,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    SyncFrame = 29,
    FreeAll = 31,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineVideo = 38,
    DefineSprite = 39,
    NameCharacter = 40,
    ProductInfo = 41,
    DefineTextFormat = 42,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    GenerateFrame = 47,
    DefineFont2 = 48,
    GeneratorCommand = 49,
    DefineCommandObject = 50,
    CharacterSet = 51,
    ExternalFont = 52,
    ExportAssets = 56,
    ImportAssets = 57,
    EnableDebugger = 58,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    DebugId = 63,
    EnableDebugger2 = 64,
    ScriptLimits = 65,
    SetTabIndex = 66,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DoAbc = 72,
    DefineFontAlignZones = 73,
    CsmTextSettings = 74,
    DefineFont3 = 75,
    SymbolClass = 76,
    Metadata = 77,
    DefineScalingGrid = 78,
    DoAbc2 = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineSceneAndFrameLabelData = 86,
    DefineBinaryData = 87,
    DefineFontName = 88,
    StartSound2 = 89,
    DefineBitsJpeg4 = 90,
    DefineFont4 = 91,
    EnableTelemetry = 93,
    PlaceObject4 = 94,
};

struct TagCodeEntry
{
    TagCode code;
    std::string_view name; // as the format names it: "DefineBitsLossless2"
};

// The codes above in ascending order, with their names.
std::span<const TagCodeEntry> tagCodes();

// The entry of a code, or nullptr when the format does not define the code.
const TagCodeEntry *findTagCode(quint16 code);
inline bool isKnownTag(quint16 code) { return findTagCode(code) != nullptr; }

// The name of a known code, "Unknown(700)" for any other.
QString tagName(quint16 code);

} // namespace swf
