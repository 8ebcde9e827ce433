#pragma once

// Fixture movies shared by the SWF suites and the fuzz seeds.

#include "swf/movie.h"

#include <QByteArray>

namespace swffixtures {

// Two frames of a screen recording in miniature: background, a bitmap tile of each lossless kind,
// a shape filled by two tiles that share an edge, placements, a recorder marker (tag 700), a stop().
QByteArray recording(swf::Compression compression = swf::Compression::None);

// One of every kind of record the layer decodes, in a sprite too.
QByteArray everyRecord(swf::Compression compression = swf::Compression::None);

} // namespace swffixtures
