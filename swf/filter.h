#pragma once

#include "swf/basictypes.h"

#include <QByteArrayView>

#include <array>
#include <optional>
#include <vector>

namespace swf {

enum class FilterType : quint8 {
    DropShadow = 0,
    Blur = 1,
    Glow = 2,
    Bevel = 3,
    GradientGlow = 4,
    Convolution = 5,
    ColorMatrix = 6,
    GradientBevel = 7,
};

// A filter's kind and its parameters as stored.
struct Filter
{
    FilterType type = FilterType::DropShadow;
    QByteArrayView parameters;
};

// A filter's parameters read out: the fields its kind has, the others at their defaults. Blur sizes
// and distances are in pixels, angles in radians.
struct FilterParameters
{
    FilterType type = FilterType::Blur;
    Rgba color{0, 0, 0, 255}; // the shadow's or glow's; a bevel's shadow
    Rgba highlight{255, 255, 255, 255};
    double blurX = 0;
    double blurY = 0;
    double angle = 0;
    double distance = 0;
    double strength = 1;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = true; // the object drawn with its shadow or glow
    bool onTop = false;
    int passes = 1;
    std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    std::vector<Rgba> gradientColors;
    std::vector<quint8> gradientRatios;
    int columns = 0;
    int rows = 0;
    float divisor = 1;
    float bias = 0;
    std::vector<float> kernel;
    Rgba defaultColor{0, 0, 0, 0};
    bool clamp = true;
    bool preserveAlpha = true;

    bool operator==(const FilterParameters &) const = default;
};

// Empty when the bytes are too few for the kind.
std::optional<FilterParameters> decodeFilter(const Filter &filter);

// A FILTERLIST: the count, then each kind and its parameters.
std::vector<Filter> readFilterList(ByteReader &reader);

} // namespace swf
