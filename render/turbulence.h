#pragma once

#include <QPointF>
#include <QSizeF>

#include <array>
#include <span>

namespace render {

// Perlin's turbulence as SVG's feTurbulence defines it, which is what BitmapData.perlinNoise draws:
// lattice and gradients drawn from Park and Miller's generator for one seed, four gradient sets
// that the channels use in turn.
class Turbulence final
{
public:
    explicit Turbulence(qint64 seed);

    // The sum over the octaves at `point`, each octave's point moved by its offset first; the absolute
    // noise per octave unless `fractalSum`. Stitching makes the tile at `tilePosition` wrap seamlessly.
    double at(int channel, QPointF point, QPointF baseFrequency, int octaves, bool fractalSum, bool stitch,
              QPointF tilePosition, QSizeF tileSize, std::span<const QPointF> octaveOffsets) const;

private:
    struct Stitch
    {
        int width = 0;
        int height = 0;
        int wrapX = 0;
        int wrapY = 0;
    };
    static constexpr int latticeSize = 0x100;
    double noise(int channel, QPointF vector, const Stitch *stitch) const;

    std::array<int, latticeSize * 2 + 2> m_lattice{};
    std::array<std::array<std::array<double, 2>, latticeSize * 2 + 2>, 4> m_gradient{};
};

} // namespace render
