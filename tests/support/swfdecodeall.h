#pragma once

// Decodes every record of a movie the way the engine's checks will: each tag (sprites' own tags
// too), the action records of every script, and the inflated pixels of lossless bitmaps.

#include "swf/movie.h"

#include <map>

namespace swftest {

struct DecodeCensus
{
    int tags = 0;
    int failedRecords = 0;
    int actionRecords = 0;
    int failedScripts = 0;
    qsizetype inflatedBytes = 0;
    std::map<quint16, int> tagCounts; // by code
};

// `inflatePixels` also inflates every lossless bitmap, as the drawing layer will.
DecodeCensus decodeEverything(const swf::Movie &movie, bool inflatePixels = true);

} // namespace swftest
