/*
 * Works out which parts of a picture changed, so that later work can be limited to them. Both
 * comparisons walk bands one block high, merge the differing blocks of their rows into one Span
 * and add one rectangle per band, which may therefore cover equal blocks between two changed ones.
 * rowBands() then turns a region into aligned ranges of whole rows.
 */
#include "media/picturechanges.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace media {

namespace {

// The first and one past the last block of a row of `width` samples where the rows differ; first ==
// last when they are equal.
std::pair<int, int> differingBlocks(const uchar *a, const uchar *b, int width, int bytesPerSample, int blockSize)
{
    // Past this test at least one block differs, so the search for `first` stops before `blocks`,
    // and the one for `last` need not test `first` again.
    if (std::memcmp(a, b, size_t(width) * size_t(bytesPerSample)) == 0)
        return {0, 0};
    const int blocks = (width + blockSize - 1) / blockSize;
    const auto differs = [&](int block) {
        const size_t offset = size_t(block) * size_t(blockSize) * size_t(bytesPerSample);
        // The last block may be partial: 50 samples in blocks of 16 make four blocks, the last of
        // 2 samples.
        const size_t bytes = size_t(std::min(blockSize, width - block * blockSize)) * size_t(bytesPerSample);
        return std::memcmp(a + offset, b + offset, bytes) != 0;
    };
    int first = 0;
    while (first < blocks && !differs(first))
        ++first;
    int last = blocks;
    while (last > first + 1 && !differs(last - 1))
        --last;
    return {first, last};
}

// Blocks [first, last) of one band of rows, collected row by row.
struct Span
{
    // These starting values let the first differing row set both ends through min and max.
    int first = INT_MAX;
    int last = 0;
    void add(std::pair<int, int> blocks)
    {
        // An equal row arrives as {0, 0} and would otherwise pull `first` down to 0.
        if (blocks.first == blocks.second)
            return;
        first = std::min(first, blocks.first);
        last = std::max(last, blocks.second);
    }
    bool empty() const { return last == 0; }
};

} // namespace

QRegion changedBlocks(const QImage &before, const QImage &after, int blockSize)
{
    const QRect whole = after.rect();
    // Pictures that cannot be compared count as wholly changed. The depth must be 32 because the
    // rows are compared at 4 bytes per pixel.
    if (before.isNull() || before.size() != after.size() || before.format() != after.format() || after.depth() != 32 ||
        blockSize <= 0)
        return whole;
    QRegion changed;
    for (int top = 0; top < after.height(); top += blockSize) {
        const int bottom = std::min(top + blockSize, after.height());
        Span span;
        for (int y = top; y < bottom; ++y)
            span.add(differingBlocks(before.constScanLine(y), after.constScanLine(y), after.width(), 4, blockSize));
        if (!span.empty())
            changed += QRect(span.first * blockSize, top, (span.last - span.first) * blockSize, bottom - top) & whole;
    }
    return changed;
}

QRegion changedYuvBlocks(const YuvPlanes &before, const YuvPlanes &after, QSize size, int reach)
{
    constexpr int blockSize = 16;
    const QRect whole(QPoint(), size);
    // Chroma has half the size in each direction, rounded up so that an odd last column or row
    // keeps its sample.
    const int chromaWidth = (size.width() + 1) / 2;
    const int chromaHeight = (size.height() + 1) / 2;
    const auto row = [](const YuvPlanes &planes, size_t plane, int y) {
        return planes.data[plane] + std::ptrdiff_t(y) * planes.strides[plane];
    };
    QRegion changed;
    for (int top = 0; top < size.height(); top += blockSize) {
        const int bottom = std::min(top + blockSize, size.height());
        Span span;
        for (int y = top; y < bottom; ++y)
            span.add(differingBlocks(row(before, 0, y), row(after, 0, y), size.width(), 1, blockSize));
        // With a height of 35, the band from 32 to 35 covers chroma rows 16 and 17. Chroma blocks
        // are 8 wide, so their indices match the 16-wide luma blocks and can share the span.
        for (int y = top / 2; y < std::min(bottom / 2 + bottom % 2, chromaHeight); ++y) {
            for (size_t plane = 1; plane < 3; ++plane)
                span.add(differingBlocks(row(before, plane, y), row(after, plane, y), chromaWidth, 1, blockSize / 2));
        }
        // Growing by `reach` can make rectangles of neighbouring bands overlap; the region unites
        // them.
        if (!span.empty())
            changed += QRect(span.first * blockSize, top, (span.last - span.first) * blockSize, bottom - top)
                           .adjusted(-reach, -reach, reach, reach) &
                       whole;
    }
    return changed;
}

std::vector<RowBand> rowBands(const QRegion &region, int alignment, int height)
{
    std::vector<RowBand> bands;
    if (alignment <= 0)
        return bands;
    // A region's rectangles run top to bottom, so a band can only meet the last one taken.
    for (const QRect &rect : region) {
        // QRect::bottom() is the last row inside, so adding `alignment` rounds the end up: rows 5
        // to 8 with alignment 8 become [0, 16). A band cut off at `height` may end unaligned.
        const int top = std::max(0, rect.top() / alignment * alignment);
        const int bottom = std::min(height, (rect.bottom() + alignment) / alignment * alignment);
        if (top >= bottom)
            continue;
        // Bands that only touch are joined too, and rectangles side by side in the same rows
        // collapse into one band.
        if (!bands.empty() && top <= bands.back().second)
            bands.back().second = std::max(bands.back().second, bottom);
        else
            bands.emplace_back(top, bottom);
    }
    return bands;
}

} // namespace media
