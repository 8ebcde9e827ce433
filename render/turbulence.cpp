/*
 * Computes repeatable gradient noise: the same seed gives the same tables and therefore the same
 * picture. The constructor fills the lattice and gradient tables, which stay unchanged afterwards.
 * For each octave, at() scales the point and asks noise() for one value, then adds it with half
 * the weight of the octave before. When stitching, it first adjusts the frequencies to the tile
 * and passes along the limits at which lattice cells wrap round.
 */
#include "render/turbulence.h"

#include <cmath>

namespace render {

namespace {

constexpr qint64 modulus = 2147483647; // 2^31 - 1
constexpr qint64 multiplier = 16807;
// The division gives 127773 and leaves 2836, the two numbers nextRandom splits its product with.
constexpr qint64 quotient = modulus / multiplier;
constexpr qint64 remainder = modulus % multiplier;
constexpr int perlinOffset = 0x1000;
constexpr int latticeMask = 0xFF;

// Brings the seed into 1..modulus - 1: 0 becomes 1, -5 becomes 6, and larger values are capped.
// The generator needs this range, because from 0 or the modulus itself it would yield the modulus
// for ever.
qint64 firstSeed(qint64 seed)
{
    if (seed <= 0)
        seed = -(seed % (modulus - 1)) + 1;
    return std::min(seed, modulus - 1);
}

// Schrage's method keeps a * seed mod m within 32 bits.
qint64 nextRandom(qint64 seed)
{
    // For seed 127773 the first term is 0 and the second 2836; the result -2836 is lifted by the
    // modulus to 2147480811.
    qint64 next = multiplier * (seed % quotient) - remainder * (seed / quotient);
    return next <= 0 ? next + modulus : next;
}

// Eases from 0 to 1 with no slope at either end, so neighbouring cells meet without a visible
// crease.
double sCurve(double t) { return t * t * (3 - 2 * t); }
double lerp(double t, double a, double b) { return a + t * (b - a); }

// The frequency nearest to `frequency` that fits a whole number of periods in `size`; the height's
// lower choice is taken from the width's frequency, as SVG's reference code and Flash do.
double stitchedFrequency(double frequency, double lowFrom, double size)
{
    // With frequency 0.034 and size 100 the choices are 0.03 and 0.04. The ratios are about 1.13
    // and 1.18, so the lower one is nearer.
    const double low = std::floor(size * lowFrom) / size;
    const double high = std::ceil(size * frequency) / size;
    return frequency / low < high / frequency ? low : high;
}

} // namespace

Turbulence::Turbulence(qint64 seed)
{
    seed = firstSeed(seed);
    // The order of the draws is part of the result: all gradients of all four sets come first,
    // then the shuffle. Any draw added or moved changes the picture for every seed.
    for (auto &gradients : m_gradient) {
        for (int i = 0; i < latticeSize; ++i) {
            m_lattice[size_t(i)] = i;
            for (double &component : gradients[size_t(i)]) {
                seed = nextRandom(seed);
                // The remainder 0..511 maps to -1 up to 255/256, before the pair is scaled to
                // length 1.
                component = double((seed % (latticeSize * 2)) - latticeSize) / latticeSize;
            }
            const double length = std::hypot(gradients[size_t(i)][0], gradients[size_t(i)][1]);
            gradients[size_t(i)][0] /= length;
            gradients[size_t(i)][1] /= length;
        }
    }
    for (int i = latticeSize - 1; i > 0; --i) {
        seed = nextRandom(seed);
        std::swap(m_lattice[size_t(i)], m_lattice[size_t(seed % latticeSize)]);
    }
    // Repeats the start of the tables past their end so that noise() can add two indices of up to
    // 255 each, 510 at most, without masking the sum.
    for (int i = 0; i < latticeSize + 2; ++i) {
        m_lattice[size_t(latticeSize + i)] = m_lattice[size_t(i)];
        for (auto &gradients : m_gradient)
            gradients[size_t(latticeSize + i)] = gradients[size_t(i)];
    }
}

double Turbulence::noise(int channel, QPointF vector, const Stitch *stitch) const
{
    // The offset keeps coordinates above -4096 positive, where int() rounds down: -0.25 becomes
    // 4095.75, cell 4095 with 0.75 into it.
    const double tx = vector.x() + perlinOffset;
    int bx0 = int(tx);
    int bx1 = bx0 + 1;
    const double rx0 = tx - int(tx);
    const double rx1 = rx0 - 1;
    const double ty = vector.y() + perlinOffset;
    int by0 = int(ty);
    int by1 = by0 + 1;
    const double ry0 = ty - int(ty);
    const double ry1 = ry0 - 1;
    if (stitch) {
        // Cells at or past the tile's far edge take the gradients of those one tile earlier. This
        // has to happen before the mask, which discards the offset the limits are expressed in.
        bx0 -= bx0 >= stitch->wrapX ? stitch->width : 0;
        bx1 -= bx1 >= stitch->wrapX ? stitch->width : 0;
        by0 -= by0 >= stitch->wrapY ? stitch->height : 0;
        by1 -= by1 >= stitch->wrapY ? stitch->height : 0;
    }
    bx0 &= latticeMask;
    bx1 &= latticeMask;
    by0 &= latticeMask;
    by1 &= latticeMask;
    const int i = m_lattice[size_t(bx0)];
    const int j = m_lattice[size_t(bx1)];
    const auto &gradients = m_gradient[size_t(channel)];
    const auto dot = [&](int corner, double rx, double ry) {
        const auto &q = gradients[size_t(corner)];
        return rx * q[0] + ry * q[1];
    };
    const double sx = sCurve(rx0);
    const double sy = sCurve(ry0);
    // Each corner's gradient is weighed by the distance to that corner, first along x, then along
    // y. On a lattice point itself the result is 0.
    const double a = lerp(sx, dot(m_lattice[size_t(i + by0)], rx0, ry0), dot(m_lattice[size_t(j + by0)], rx1, ry0));
    const double b = lerp(sx, dot(m_lattice[size_t(i + by1)], rx0, ry1), dot(m_lattice[size_t(j + by1)], rx1, ry1));
    return lerp(sy, a, b);
}

double Turbulence::at(int channel, QPointF point, QPointF baseFrequency, int octaves, bool fractalSum, bool stitch,
                      QPointF tilePosition, QSizeF tileSize, std::span<const QPointF> octaveOffsets) const
{
    Stitch stitching;
    if (stitch) {
        const double fx = baseFrequency.x();
        const double fy = baseFrequency.y();
        // A frequency of 0 has no period to fit and would lead to 0 / 0.
        if (fx != 0)
            baseFrequency.setX(stitchedFrequency(fx, fx, tileSize.width()));
        if (fy != 0)
            baseFrequency.setY(stitchedFrequency(fy, baseFrequency.x(), tileSize.height()));
        // The product is whole apart from rounding error, and adding 0.5 keeps 3.9999 from being
        // cut to 3.
        stitching.width = int(tileSize.width() * baseFrequency.x() + 0.5);
        stitching.height = int(tileSize.height() * baseFrequency.y() + 0.5);
        // For a tile at 0, 100 wide at frequency 0.04, width is 4 and wrapX 4100, so cell 4100
        // falls back to 4096.
        stitching.wrapX = int(tilePosition.x() * baseFrequency.x()) + perlinOffset + stitching.width;
        stitching.wrapY = int(tilePosition.y() * baseFrequency.y()) + perlinOffset + stitching.height;
    }
    double sum = 0;
    double ratio = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        // Octaves beyond the given offsets are not shifted.
        const QPointF offset = size_t(octave) < octaveOffsets.size() ? octaveOffsets[size_t(octave)] : QPointF();
        const QPointF vector((point.x() + offset.x()) * baseFrequency.x() * ratio,
                             (point.y() + offset.y()) * baseFrequency.y() * ratio);
        const double value = noise(channel, vector, stitch ? &stitching : nullptr);
        sum += (fractalSum ? value : std::abs(value)) / ratio;
        ratio *= 2;
        if (stitch) {
            stitching.width *= 2;
            // Doubles the limit without doubling the offset in it: 4100 becomes 4104, which is
            // 4096 plus the new width of 8.
            stitching.wrapX = 2 * stitching.wrapX - perlinOffset;
            stitching.height *= 2;
            stitching.wrapY = 2 * stitching.wrapY - perlinOffset;
        }
    }
    return sum;
}

} // namespace render
