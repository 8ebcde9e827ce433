#include "media/yuvconversion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace media {

namespace {

// Each component's part of the red, green and blue levels, times 16.
struct ConversionTables
{
    std::array<int16_t, 256> luma{};
    std::array<int16_t, 256> redFromV{};
    std::array<int16_t, 256> greenFromV{};
    std::array<int16_t, 256> greenFromU{};
    std::array<int16_t, 256> blueFromU{};

    ConversionTables()
    {
        constexpr float lumaScale = 255.0f / 219.0f;
        constexpr float chromaScale = 255.0f / 224.0f;
        for (int i = 0; i < 256; ++i) {
            const float value = float(i);
            const auto fixed = [](float level) { return int16_t(std::lround(level * 16.0f)); };
            luma[i] = fixed(lumaScale * (value - 16.0f));
            redFromV[i] = fixed(chromaScale * 1.402f * (value - 128.0f));
            greenFromV[i] = fixed(-chromaScale * 1.402f * (0.299f / 0.587f) * (value - 128.0f));
            greenFromU[i] = fixed(-chromaScale * 1.772f * (0.114f / 0.587f) * (value - 128.0f));
            blueFromU[i] = fixed(chromaScale * 1.772f * (value - 128.0f));
        }
    }
};

const ConversionTables &tables()
{
    static const ConversionTables built;
    return built;
}

int level(int fixed) { return std::clamp((fixed + 8) >> 4, 0, 255); }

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
