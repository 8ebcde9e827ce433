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

template <Rounding rounding> int divide(int value, int shift)
{
    if constexpr (rounding == Rounding::Down)
        return value >> shift;
    else
        return value / (1 << shift);
}

// Figure J.2: passes small differences, fades out larger ones, leaves real edges alone.
int upDownRamp(int value, int strength)
{
    const int magnitude = std::abs(value);
    const int ramped = std::max(0, magnitude - std::max(0, 2 * (magnitude - strength)));
    return value < 0 ? -ramped : ramped;
}

struct Line
{
    int a, b, c, d;
};

// A and B lie on one side of the block edge, C and D on the other.
template <Rounding rounding> inline Line filtered(Line in, int strength)
{
    const int delta = divide<rounding>(in.a - 4 * in.b + 4 * in.c - in.d, 3);
    const int d1 = upDownRamp(delta, strength);
    const int limit = std::abs(divide<rounding>(d1, 1));
    const int d2 = std::clamp(divide<rounding>(in.a - in.d, 2), -limit, limit);
    return {std::clamp(in.a - d2, 0, 255), std::clamp(in.b + d1, 0, 255), std::clamp(in.c - d1, 0, 255),
            std::clamp(in.d + d2, 0, 255)};
}

// One horizontal edge: rows A to D, filtered column by column.
template <Rounding rounding>
void filterRows(uint8_t *__restrict a, uint8_t *__restrict b, uint8_t *__restrict c, uint8_t *__restrict d, int from,
                int to, int strength)
{
    for (int x = from; x < to; ++x) {
        const Line out = filtered<rounding>({a[x], b[x], c[x], d[x]}, strength);
        a[x] = uint8_t(out.a);
        b[x] = uint8_t(out.b);
        c[x] = uint8_t(out.c);
        d[x] = uint8_t(out.d);
    }
}

// The vertical edges of one row.
template <Rounding rounding> void filterRow(uint8_t *row, int width, int strength)
{
    for (int edge = 8; edge + 1 < width; edge += 8) {
        const Line out = filtered<rounding>({row[edge - 2], row[edge - 1], row[edge], row[edge + 1]}, strength);
        row[edge - 2] = uint8_t(out.a);
        row[edge - 1] = uint8_t(out.b);
        row[edge] = uint8_t(out.c);
        row[edge + 1] = uint8_t(out.d);
    }
}

} // namespace

int DeblockFilter::strengthForQuantizer(int quantizer)
{
    return quantizer >= 0 && quantizer < int(strengthByQuantizer.size()) ? strengthByQuantizer[size_t(quantizer)] : 0;
}

void DeblockFilter::apply(uint8_t *plane, int stride, int width, int height, int strength)
{
    if (strength <= 0)
        return;
    const auto row = [&](int y) { return plane + std::ptrdiff_t(y) * stride; };
    const int wholeColumns = width / 8 * 8;
    for (int edge = 8; edge + 1 < height; edge += 8) {
        uint8_t *a = row(edge - 2);
        uint8_t *b = row(edge - 1);
        uint8_t *c = row(edge);
        uint8_t *d = row(edge + 1);
        filterRows<Rounding::Down>(a, b, c, d, 0, wholeColumns, strength);
        filterRows<Rounding::TowardZero>(a, b, c, d, wholeColumns, width, strength);
    }
    const int wholeRows = height / 8 * 8;
    for (int y = 0; y < wholeRows; ++y)
        filterRow<Rounding::Down>(row(y), width, strength);
    for (int y = wholeRows; y < height; ++y)
        filterRow<Rounding::TowardZero>(row(y), width, strength);
}

} // namespace media
