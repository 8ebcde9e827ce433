#pragma once

#include "swf/action.h"
#include "swf/bitmap.h"
#include "swf/button.h"
#include "swf/control.h"
#include "swf/font.h"
#include "swf/movie.h"
#include "swf/placeobject.h"
#include "swf/shape.h"
#include "swf/sound.h"
#include "swf/video.h"

#include <variant>

namespace swf {

// A tag that carries nothing to decode (End, ShowFrame), or one this layer keeps only as a Tag.
struct NoRecord
{
};

using Record = std::variant<NoRecord, DefineShape, DefineMorphShape, DefineBitsJpeg, JpegTables, DefineBitsLossless,
                            DefineFont, DefineFontInfo, DefineText, DefineEditText, CsmTextSettings, PlaceObject,
                            RemoveObject, FrameLabel, BackgroundColor, DefineSprite, FileAttributes, ScriptLimits,
                            SetTabIndex, ProductInfo, Metadata, DebugProtection, DebugId, AssetList, DoAbc, DoAction,
                            DoInitAction, SoundStreamHead, SoundStreamBlock, DefineSound, StartSound, DefineVideoStream,
                            VideoFrame, DefineButton, DefineButtonSound, DefineButtonCxform>;

// The record of any tag, by its code: what the decoder of that tag kind returns. Unknown tags and
// tags without a decoder give NoRecord.
Result<Record> decodeRecord(const Tag &tag);

// Whether the movie carries ActionScript 3: the FileAttributes flag, DoABC or SymbolClass.
bool usesActionScript3(const Movie &movie);

} // namespace swf
