#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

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

// Where two YUV 4:2:0 pictures of `size` differ, in blocks of 16 pixels grown by `reach` pixels
// within the picture: by default the two that the interpolation of a changed colour sample reaches
// once converted.
QRegion changedYuvBlocks(const YuvPlanes &before, const YuvPlanes &after, QSize size, int reach = 2);

// Rows [first, second) of a picture `height` rows high.
using RowBand = std::pair<int, int>;

// The bands of whole rows that hold `region`, widened to multiples of `alignment` within the
// picture and merged where they meet, top to bottom.
std::vector<RowBand> rowBands(const QRegion &region, int alignment, int height);

} // namespace media
