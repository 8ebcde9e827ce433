#include "media/deblockfilter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Eight lines at once in 16-bit lanes, rounding down as the scalar filter does with Rounding::Down.
struct Lines8
{
    __m128i a, b, c, d;
};

inline __m128i magnitude(__m128i value) { return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value)); }

inline Lines8 filtered8(Lines8 in, __m128i strength)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sum =
        _mm_sub_epi16(_mm_add_epi16(_mm_sub_epi16(in.a, _mm_slli_epi16(in.b, 2)), _mm_slli_epi16(in.c, 2)), in.d);
    const __m128i delta = _mm_srai_epi16(sum, 3);
    const __m128i size = magnitude(delta);
    const __m128i excess = _mm_max_epi16(zero, _mm_slli_epi16(_mm_sub_epi16(size, strength), 1));
    const __m128i ramped = _mm_max_epi16(zero, _mm_sub_epi16(size, excess));
    const __m128i negative = _mm_srai_epi16(delta, 15);
    const __m128i d1 = _mm_sub_epi16(_mm_xor_si128(ramped, negative), negative);
    const __m128i limit = magnitude(_mm_srai_epi16(d1, 1));
    const __m128i d2 =
        _mm_min_epi16(_mm_max_epi16(_mm_srai_epi16(_mm_sub_epi16(in.a, in.d), 2), _mm_sub_epi16(zero, limit)), limit);
    return {_mm_sub_epi16(in.a, d2), _mm_add_epi16(in.b, d1), _mm_sub_epi16(in.c, d1), _mm_add_epi16(in.d, d2)};
}

inline __m128i widen(const uint8_t *samples)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(samples)), _mm_setzero_si128());
}

inline void narrow(__m128i lanes, uint8_t *samples)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(samples), _mm_packus_epi16(lanes, lanes));
}

// One horizontal edge over whole groups of eight columns.
void filterRows8(uint8_t *a, uint8_t *b, uint8_t *c, uint8_t *d, int to, __m128i strength)
{
    for (int x = 0; x < to; x += 8) {
        const Lines8 out = filtered8({widen(a + x), widen(b + x), widen(c + x), widen(d + x)}, strength);
        narrow(out.a, a + x);
        narrow(out.b, b + x);
        narrow(out.c, c + x);
        narrow(out.d, d + x);
    }
}

// The vertical edges of eight rows: the four samples around an edge, row by row, turned into
// four lanes of eight and back.
void filterEightRows(uint8_t *top, std::ptrdiff_t stride, int width, __m128i strength)
{
    for (int edge = 8; edge + 1 < width; edge += 8) {
        __m128i rows[8];
        for (int r = 0; r < 8; ++r) {
            int32_t samples;
            std::memcpy(&samples, top + r * stride + edge - 2, sizeof samples);
            rows[r] = _mm_cvtsi32_si128(samples);
        }
        const __m128i low =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(rows[0], rows[1]), _mm_unpacklo_epi8(rows[2], rows[3]));
        const __m128i high =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(rows[4], rows[5]), _mm_unpacklo_epi8(rows[6], rows[7]));
        const __m128i ab = _mm_unpacklo_epi32(low, high);
        const __m128i cd = _mm_unpackhi_epi32(low, high);
        const __m128i zero = _mm_setzero_si128();
        const Lines8 out = filtered8({_mm_unpacklo_epi8(ab, zero), _mm_unpackhi_epi8(ab, zero),
                                      _mm_unpacklo_epi8(cd, zero), _mm_unpackhi_epi8(cd, zero)},
                                     strength);
        const __m128i abOut = _mm_packus_epi16(out.a, out.b);
        const __m128i cdOut = _mm_packus_epi16(out.c, out.d);
        const __m128i abPairs = _mm_unpacklo_epi8(abOut, _mm_srli_si128(abOut, 8));
        const __m128i cdPairs = _mm_unpacklo_epi8(cdOut, _mm_srli_si128(cdOut, 8));
        int32_t lines[8];
        _mm_storeu_si128(reinterpret_cast<__m128i *>(lines), _mm_unpacklo_epi16(abPairs, cdPairs));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(lines + 4), _mm_unpackhi_epi16(abPairs, cdPairs));
        for (int r = 0; r < 8; ++r)
            std::memcpy(top + r * stride + edge - 2, &lines[r], sizeof lines[r]);
    }
}
#endif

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
#if defined(__SSE2__)
        filterRows8(a, b, c, d, wholeColumns, _mm_set1_epi16(int16_t(strength)));
#else
        filterRows<Rounding::Down>(a, b, c, d, 0, wholeColumns, strength);
#endif
        filterRows<Rounding::TowardZero>(a, b, c, d, wholeColumns, width, strength);
    }
    const int wholeRows = height / 8 * 8;
#if defined(__SSE2__)
    for (int y = 0; y < wholeRows; y += 8)
        filterEightRows(row(y), stride, width, _mm_set1_epi16(int16_t(strength)));
#else
    for (int y = 0; y < wholeRows; ++y)
        filterRow<Rounding::Down>(row(y), width, strength);
#endif
    for (int y = wholeRows; y < height; ++y)
        filterRow<Rounding::TowardZero>(row(y), width, strength);
}

void DeblockFilter::applyToRows(const uint8_t *plain, int plainStride, uint8_t *filtered, int filteredStride, int width,
                                int height, int top, int bottom, int strength, std::vector<uint8_t> &scratch)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
    if (top >= bottom || width <= 0)
        return;
    // A row takes part in the edge two rows above or below it at most, and the filter's edges lie
    // every eight rows from the top: the rows filtered start on an edge that no row wanted touches
    // and end on one (or at the foot), so that each edge they hold is filtered as in the whole plane.
    constexpr int reach = 2;
    const int from = std::max(0, (top - reach) / 8 * 8);
    const int to = std::min(height, (bottom + reach + 7) / 8 * 8);
    const size_t stride = size_t(width);
    scratch.resize(stride * size_t(to - from));
    for (int y = from; y < to; ++y)
        std::memcpy(scratch.data() + size_t(y - from) * stride, plain + std::ptrdiff_t(y) * plainStride, stride);
    apply(scratch.data(), int(stride), width, to - from, strength);
    for (int y = top; y < bottom; ++y)
        std::memcpy(filtered + std::ptrdiff_t(y) * filteredStride, scratch.data() + size_t(y - from) * stride, stride);
}

} // namespace media
