#include "media/deblockfilter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

namespace media {

namespace {

// clang-format off
// Table J.2 of H.263: filter strength by quantizer.
constexpr std::array<int, 32> strengthByQuantizer{
    0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12,
};
// clang-format on

enum class Rounding { Down, TowardZero };

int divide(int value, int shift, Rounding rounding)
{
    return rounding == Rounding::Down ? value >> shift : value / (1 << shift);
}

int sign(int value) { return (value > 0) - (value < 0); }

// Figure J.2: passes small differences, fades out larger ones, leaves real edges alone.
int upDownRamp(int value, int strength)
{
    const int magnitude = std::abs(value);
    return sign(value) * std::max(0, magnitude - std::max(0, 2 * (magnitude - strength)));
}

// A and B lie on one side of the block edge, C and D on the other.
void filterLine(uint8_t &a, uint8_t &b, uint8_t &c, uint8_t &d, int strength, Rounding rounding)
{
    const int delta = divide(a - 4 * b + 4 * c - d, 3, rounding);
    const int d1 = upDownRamp(delta, strength);
    const int limit = std::abs(divide(d1, 1, rounding));
    const int d2 = std::clamp(divide(a - d, 2, rounding), -limit, limit);
    a = uint8_t(std::clamp(a - d2, 0, 255));
    b = uint8_t(std::clamp(b + d1, 0, 255));
    c = uint8_t(std::clamp(c - d1, 0, 255));
    d = uint8_t(std::clamp(d + d2, 0, 255));
}

} // namespace

int DeblockFilter::strengthForQuantizer(int quantizer)
{
    return quantizer >= 0 && quantizer < int(strengthByQuantizer.size()) ? strengthByQuantizer[size_t(quantizer)]
                                                                           : 0;
}

void DeblockFilter::apply(uint8_t *plane, int stride, int width, int height, int strength)
{
    if (strength <= 0)
        return;
    const auto at = [&](int x, int y) -> uint8_t & { return plane[std::ptrdiff_t(y) * stride + x]; };
    const int wholeColumns = width / 8 * 8;
    for (int edge = 8; edge + 1 < height; edge += 8) {
        for (int x = 0; x < width; ++x) {
            const Rounding rounding = x < wholeColumns ? Rounding::Down : Rounding::TowardZero;
            filterLine(at(x, edge - 2), at(x, edge - 1), at(x, edge), at(x, edge + 1), strength, rounding);
        }
    }
    const int wholeRows = height / 8 * 8;
    for (int y = 0; y < height; ++y) {
        const Rounding rounding = y < wholeRows ? Rounding::Down : Rounding::TowardZero;
        for (int edge = 8; edge + 1 < width; edge += 8)
            filterLine(at(edge - 2, y), at(edge - 1, y), at(edge, y), at(edge + 1, y), strength, rounding);
    }
}

} // namespace media
