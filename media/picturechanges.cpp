#include "media/picturechanges.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace media {

namespace {

// The first and one past the last block of a row where the rows differ; first == last when equal.
std::pair<int, int> differingBlocks(const uchar *a, const uchar *b, int width, int blockSize)
{
    const int blocks = (width + blockSize - 1) / blockSize;
    const auto blockBytes = [&](int block) { return size_t(std::min(blockSize, width - block * blockSize)) * 4; };
    const auto differs = [&](int block) {
        const size_t offset = size_t(block) * size_t(blockSize) * 4;
        return std::memcmp(a + offset, b + offset, blockBytes(block)) != 0;
    };
    int first = 0;
    while (first < blocks && !differs(first))
        ++first;
    if (first == blocks)
        return {0, 0};
    int last = blocks;
    while (last > first + 1 && !differs(last - 1))
        --last;
    return {first, last};
}

} // namespace

QRegion changedBlocks(const QImage &before, const QImage &after, int blockSize)
{
    const QRect whole = after.rect();
    if (before.isNull() || before.size() != after.size() || before.format() != after.format() || after.depth() != 32 ||
        blockSize <= 0)
        return whole;
    QRegion changed;
    const size_t rowBytes = size_t(after.width()) * 4;
    for (int top = 0; top < after.height(); top += blockSize) {
        const int bottom = std::min(top + blockSize, after.height());
        int first = INT_MAX;
        int last = 0;
        for (int y = top; y < bottom; ++y) {
            const uchar *a = before.constScanLine(y);
            const uchar *b = after.constScanLine(y);
            if (std::memcmp(a, b, rowBytes) == 0)
                continue;
            const auto [from, to] = differingBlocks(a, b, after.width(), blockSize);
            first = std::min(first, from);
            last = std::max(last, to);
        }
        if (last > 0)
            changed += QRect(first * blockSize, top, (last - first) * blockSize, bottom - top) & whole;
    }
    return changed;
}

} // namespace media
