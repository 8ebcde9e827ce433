#pragma once

#include <QImage>
#include <QRegion>

namespace media {

// Where two 32-bit pictures of one size differ, in whole blocks of `blockSize` pixels: a screen
// recording changes a few blocks a frame, and only those need to reach the screen. All of `after`
// when the sizes or formats differ or `before` is null.
QRegion changedBlocks(const QImage &before, const QImage &after, int blockSize = 16);

} // namespace media
