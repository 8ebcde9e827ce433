#pragma once

#include <QColor>
#include <QImage>

#include <array>

namespace render {

// A colour transform as Flash applies it: per channel (red, green, blue, alpha)
// result = clamp(value * multiplier / 256 + add), multipliers in 8.8 fixed point.
struct ColorTransform
{
    std::array<int, 4> multiply{256, 256, 256, 256};
    std::array<int, 4> add{0, 0, 0, 0};

    bool isIdentity() const { return *this == ColorTransform{}; }
    // Makes every colour the fill draws transparent: nothing needs drawing.
    bool hidesEverything() const { return multiply[3] <= 0 && add[3] <= 0; }

    QColor apply(const QColor &color) const;
    // Transforms a premultiplied pixel (unpremultiplied, transformed, premultiplied again).
    QRgb applyPremultiplied(QRgb pixel) const;
    QImage apply(const QImage &premultiplied) const;

    // This transform applied first, then `outer` (an object inside a transformed parent).
    ColorTransform then(const ColorTransform &outer) const;

    friend bool operator==(const ColorTransform &, const ColorTransform &) = default;
};

} // namespace render
