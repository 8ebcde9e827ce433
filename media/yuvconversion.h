#pragma once

#include "media/picturechanges.h"

#include <QImage>

namespace media {

// Flash's conversion of a 4:2:0 picture to RGB: BT.601 studio range (Y 16-235, colour 16-240), each
// colour sample taken as it is for the two by two pixels it covers, in 16.16 fixed point rounded to
// the nearest level. Writes rows [top, bottom) of `target` (RGB32 or ARGB32, alpha opaque), which
// has the picture's size.
void convertYuvRows(const YuvPlanes &planes, QImage &target, int top, int bottom);

} // namespace media
