#pragma once

#include "render/characterlibrary.h"

#include "swf/movie.h"

namespace render {

enum class LoadResult { Added, NotDrawable, Damaged };

// Decodes a definition tag of something drawable (shapes, morph shapes, fonts, static text,
// bitmaps, the JPEG tables) into the library. Other tags are left alone; a damaged record adds
// nothing.
LoadResult loadCharacter(CharacterLibrary &library, const swf::Tag &tag);

} // namespace render
