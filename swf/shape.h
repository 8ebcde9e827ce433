#pragma once

#include "swf/basictypes.h"
#include "swf/result.h"

#include <optional>
#include <variant>
#include <vector>

namespace swf {

struct Tag;

enum class FillType : quint8 {
    Solid = 0x00,
    LinearGradient = 0x10,
    RadialGradient = 0x12,
    FocalRadialGradient = 0x13,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    NonSmoothedRepeatingBitmap = 0x42,
    NonSmoothedClippedBitmap = 0x43,
};

constexpr bool isRepeatingBitmap(FillType type)
{
    return type == FillType::RepeatingBitmap || type == FillType::NonSmoothedRepeatingBitmap;
}
constexpr bool isSmoothedBitmap(FillType type)
{
    return type == FillType::RepeatingBitmap || type == FillType::ClippedBitmap;
}

enum class SpreadMode : quint8 { Pad = 0, Reflect = 1, Repeat = 2 }; // the reserved 3 reads as Pad
enum class InterpolationMode : quint8 { Rgb = 0, LinearRgb = 1 };    // the reserved values read as Rgb

struct GradientRecord
{
    quint8 ratio = 0;
    Rgba color;
    bool operator==(const GradientRecord &) const = default;
};

// A gradient square spans -16384..16384 twips on both axes before `matrix`.
struct Gradient
{
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Rgb;
    std::vector<GradientRecord> records; // at most 15
    bool operator==(const Gradient &) const = default;
};

// One fill style. Which fields matter follows `type`: `color` for solid fills, `gradient` and
// `matrix` for gradients (`focalPoint` too for the focal one, -1..1), `bitmapId` and `matrix` for
// bitmaps (the matrix maps bitmap pixels to twips, so a 1:1 tile carries a scale of 20). Flash smooths
// bitmap fills only in movies of SWF 8 and later, whatever the type says.
struct FillStyle
{
    FillType type = FillType::Solid;
    Rgba color;
    Matrix matrix;
    Gradient gradient;
    double focalPoint = 0;
    quint16 bitmapId = 0; // 0xFFFF is Flash's "no bitmap"
    bool operator==(const FillStyle &) const = default;

    bool isGradient() const { return type >= FillType::LinearGradient && type <= FillType::FocalRadialGradient; }
};

enum class CapStyle : quint8 { Round = 0, None = 1, Square = 2 };
enum class JoinStyle : quint8 { Round = 0, Bevel = 1, Miter = 2 };

// LINESTYLE (DefineShape 1-3) and LINESTYLE2 (DefineShape4). A LINESTYLE leaves the LINESTYLE2
// fields at their defaults, which are what Flash draws for it: round caps and joins, scaled both ways.
struct LineStyle
{
    quint16 width = 0; // twips
    Rgba color;
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimitFactor = 3; // 8.8 fixed point, only with JoinStyle::Miter
    bool noHScale = false;
    bool noVScale = false;
    bool pixelHinting = false;
    bool noClose = false;
    std::optional<FillStyle> fill; // a stroke filled with a fill style instead of `color`
    bool operator==(const LineStyle &) const = default;
};

struct ShapeStyles
{
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    bool operator==(const ShapeStyles &) const = default;
};

// Style indices are 1-based into the styles in force; 0 means none.
struct StyleChange
{
    std::optional<Point> moveTo; // absolute, from the shape's origin
    std::optional<quint32> fill0;
    std::optional<quint32> fill1;
    std::optional<quint32> line;
    std::optional<ShapeStyles> newStyles; // replaces the styles in force from here on
    bool operator==(const StyleChange &) const = default;
};

struct StraightEdge
{
    qint32 dx = 0;
    qint32 dy = 0;
    bool operator==(const StraightEdge &) const = default;
};

// Relative to the pen: the control point, then the anchor relative to the control point.
struct CurvedEdge
{
    qint32 controlDx = 0;
    qint32 controlDy = 0;
    qint32 anchorDx = 0;
    qint32 anchorDy = 0;
    bool operator==(const CurvedEdge &) const = default;
};

using ShapeRecord = std::variant<StyleChange, StraightEdge, CurvedEdge>;

// SHAPEWITHSTYLE, or SHAPE (glyphs) whose `styles` stay empty.
struct Shape
{
    ShapeStyles styles;
    std::vector<ShapeRecord> records;
};

struct DefineShape
{
    quint16 id = 0;
    int version = 1; // 1-4: DefineShape .. DefineShape4
    Rect bounds;
    Rect edgeBounds;                  // DefineShape4; the bounds without strokes. Equals `bounds` before.
    bool usesFillWindingRule = false; // DefineShape4: nonzero instead of even-odd
    bool usesNonScalingStrokes = false;
    bool usesScalingStrokes = false;
    Shape shape;
};

Result<DefineShape> decodeDefineShape(const Tag &tag); // DefineShape, DefineShape2, DefineShape3, DefineShape4

// The records of a SHAPE or SHAPEWITHSTYLE as used by `shapeVersion` (1-4; fonts use 1, DefineFont3 too).
// `withStyles` reads the style arrays first (false for glyphs and the end edges of morph shapes).
Shape readShape(ByteReader &reader, int shapeVersion, bool withStyles);
FillStyle readFillStyle(ByteReader &reader, int shapeVersion);
LineStyle readLineStyle(ByteReader &reader, int shapeVersion);

// Morph shapes: both ends of every style; the records of the start and end shapes pair up edge by edge.
struct MorphGradientRecord
{
    quint8 startRatio = 0;
    Rgba startColor;
    quint8 endRatio = 0;
    Rgba endColor;
};

struct MorphFillStyle
{
    FillType type = FillType::Solid;
    Rgba startColor;
    Rgba endColor;
    Matrix startMatrix;
    Matrix endMatrix;
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Rgb;
    std::vector<MorphGradientRecord> gradient;
    double startFocalPoint = 0;
    double endFocalPoint = 0;
    quint16 bitmapId = 0;
};

struct MorphLineStyle
{
    quint16 startWidth = 0;
    quint16 endWidth = 0;
    Rgba startColor;
    Rgba endColor;
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimitFactor = 3;
    bool noHScale = false;
    bool noVScale = false;
    bool pixelHinting = false;
    bool noClose = false;
    std::optional<MorphFillStyle> fill;
};

struct DefineMorphShape
{
    quint16 id = 0;
    int version = 1; // 1 or 2
    Rect startBounds;
    Rect endBounds;
    Rect startEdgeBounds; // version 2
    Rect endEdgeBounds;
    bool usesNonScalingStrokes = false;
    bool usesScalingStrokes = false;
    std::vector<MorphFillStyle> fills;
    std::vector<MorphLineStyle> lines;
    Shape startShape; // records only; style indices refer to `fills` and `lines`
    Shape endShape;   // edges only (its style changes carry no styles)
};

Result<DefineMorphShape> decodeDefineMorphShape(const Tag &tag); // DefineMorphShape, DefineMorphShape2

} // namespace swf
