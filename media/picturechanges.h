#pragma once

#include <array>
#include <cstdint>

#include <QImage>
#include <QRegion>
#include <QSize>

namespace media {

// Where two 32-bit pictures of one size differ, in whole blocks of `blockSize` pixels: a screen
// recording changes a few blocks a frame, and only those need to reach the screen. All of `after`
// when the sizes or formats differ or `before` is null.
QRegion changedBlocks(const QImage &before, const QImage &after, int blockSize = 16);

// The planes of a YUV 4:2:0 picture: Y at full size, U and V at half its width and height, rounded up.
struct YuvPlanes
{
    std::array<const uint8_t *, 3> data{};
    std::array<int, 3> strides{};
};

// Where two YUV 4:2:0 pictures of `size` differ, in blocks of 16 pixels grown by the two pixels that
// the interpolation of a changed colour sample reaches once converted, within the picture.
QRegion changedYuvBlocks(const YuvPlanes &before, const YuvPlanes &after, QSize size);

} // namespace media
