#include "media/yuvconversion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace media {

namespace {

// Each component's part of the red, green and blue levels in 16.16 fixed point: with fewer
// fractional bits the sum rounds differently from Flash's now and then.
constexpr int fractionBits = 16;

struct ConversionTables
{
    std::array<int32_t, 256> luma{};
    std::array<int32_t, 256> redFromV{};
    std::array<int32_t, 256> greenFromV{};
    std::array<int32_t, 256> greenFromU{};
    std::array<int32_t, 256> blueFromU{};

    ConversionTables()
    {
        constexpr double lumaScale = 255.0 / 219.0;
        constexpr double chromaScale = 255.0 / 224.0;
        // Flash takes red from V with the rounded factor 1.596 in place of 1.402 × 255 / 224.
        constexpr double redScale = 1.596;
        for (int i = 0; i < 256; ++i) {
            const double value = double(i);
            const auto fixed = [](double level) { return int32_t(std::lround(std::ldexp(level, fractionBits))); };
            luma[i] = fixed(lumaScale * (value - 16.0));
            redFromV[i] = fixed(redScale * (value - 128.0));
            greenFromV[i] = fixed(-chromaScale * 1.402 * (0.299 / 0.587) * (value - 128.0));
            greenFromU[i] = fixed(-chromaScale * 1.772 * (0.114 / 0.587) * (value - 128.0));
            blueFromU[i] = fixed(chromaScale * 1.772 * (value - 128.0));
        }
    }
};

const ConversionTables &tables()
{
    static const ConversionTables built;
    return built;
}

int level(int fixed) { return std::clamp((fixed + (1 << (fractionBits - 1))) >> fractionBits, 0, 255); }

QRgb pixel(int gray, int red, int green, int blue)
{
    return qRgb(level(gray + red), level(gray + green), level(gray + blue));
}

} // namespace

void convertYuvRows(const YuvPlanes &planes, QImage &target, int top, int bottom)
{
    const ConversionTables &t = tables();
    const int width = target.width();
    for (int y = std::max(top, 0); y < std::min(bottom, target.height()); ++y) {
        const uint8_t *luma = planes.data[0] + qsizetype(y) * planes.strides[0];
        const uint8_t *u = planes.data[1] + qsizetype(y / 2) * planes.strides[1];
        const uint8_t *v = planes.data[2] + qsizetype(y / 2) * planes.strides[2];
        auto *line = reinterpret_cast<QRgb *>(target.scanLine(y));
        // Two pixels a colour sample; an odd width leaves one more.
        for (int x = 0; x < width; x += 2) {
            const int cu = u[x / 2];
            const int cv = v[x / 2];
            const int red = t.redFromV[cv];
            const int green = t.greenFromV[cv] + t.greenFromU[cu];
            const int blue = t.blueFromU[cu];
            line[x] = pixel(t.luma[luma[x]], red, green, blue);
            if (x + 1 < width)
                line[x + 1] = pixel(t.luma[luma[x + 1]], red, green, blue);
        }
    }
}

} // namespace media
