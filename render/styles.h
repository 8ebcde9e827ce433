#pragma once

#include <QColor>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

namespace render {

class ScriptBitmap;

enum class FillKind { Solid, LinearGradient, RadialGradient, FocalGradient, Bitmap };
enum class GradientSpread { Pad, Reflect, Repeat };
enum class GradientInterpolation { Rgb, LinearRgb };

struct GradientStop
{
    qreal position = 0; // 0..1 along the gradient (the record's ratio / 255)
    QColor color;

    friend bool operator==(const GradientStop &, const GradientStop &) = default;
};

// A fill style. `matrix` maps the gradient square (-16384..16384 twips on each axis) or the
// bitmap's pixels into the shape's twips.
struct Fill
{
    FillKind kind = FillKind::Solid;
    QColor color;
    QTransform matrix;
    std::vector<GradientStop> stops;
    GradientSpread spread = GradientSpread::Pad;
    GradientInterpolation interpolation = GradientInterpolation::Rgb;
    qreal focalPoint = 0; // -1..1 along the gradient's x axis
    int bitmapId = -1;
    // A script's pixels (beginBitmapFill of a BitmapData) in place of the movie's bitmap.
    std::shared_ptr<const ScriptBitmap> scriptBitmap;
    bool repeat = true;
    bool smooth = true;
};

enum class Cap { Round, None, Square };
enum class Join { Round, Bevel, Miter };

struct Stroke
{
    int width = 0; // twips; 0 is a hairline
    QColor color;
    Cap cap = Cap::Round;
    Join join = Join::Round;
    qreal miterLimit = 3;
    bool scaleX = true; // false: the object's horizontal scale leaves the width alone
    bool scaleY = true;
    bool close = true;        // false: closed outlines end in caps instead of a join
    std::optional<Fill> fill; // painted with a fill style instead of `color`
};

// Gradient square half size in twips.
inline constexpr qreal gradientHalfSize = 16384;

} // namespace render
