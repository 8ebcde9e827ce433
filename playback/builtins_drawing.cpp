/*
 * Turns script drawing calls into operations on the drawing kept in a clip's timeline. Each method
 * looks up that drawing, converts its arguments with the helpers above it, and passes on styles
 * and points in twips. Fills and lines are state held by the drawing, so a style set by one call
 * applies to the calls that follow. Called on something that is not a clip, the methods draw
 * nothing and return undefined.
 */
#include "avm1/machine.h"
#include "playback/bitmapdataobject.h"
#include "playback/builtins.h"
#include "playback/geomvalues.h"
#include "playback/scripthost.h"

#include <algorithm>
#include <cmath>
#include <optional>

// MovieClip's drawing methods, as Flash 8 took their arguments: pixels, colours as 0xRRGGBB,
// alphas 0-100.
namespace playback::builtins {

namespace {

// A twip is a twentieth of a pixel, so 12.5 pixels are 250 twips.
constexpr double twipsPerPixel = 20;
// A gradient matrix's scale maps the gradient square, 1638.4 pixels across, to the shape.
constexpr double gradientSquarePixels = 1638.4;
// Records past this count are dropped, and the gradient is still drawn with the first ones.
constexpr std::size_t maxGradientRecords = 15;

// Null when the object is not a clip; callers test for it before drawing.
render::Drawing *drawingOf(Object *object)
{
    ScriptClip *clip = ScriptHost::asClip(object);
    return clip ? &clip->timeline().drawing : nullptr;
}

// Bits above the low 24 of the colour are ignored. A missing alpha means opaque, others are held
// to 0-100, and the scaled result is cut, not rounded: 50 gives 127.
swf::Rgba color(Machine &machine, const Value &rgb, const Value &alpha)
{
    const auto value = quint32(machine.toInt32(rgb));
    const double percent = alpha.isUndefined() ? 100 : std::clamp(machine.toNumber(alpha), 0.0, 100.0);
    return {quint8(value >> 16), quint8(value >> 8), quint8(value), quint8(percent / 100 * 255)};
}

// Pixels to twips; none when either is not a number.
std::optional<QPoint> point(Machine &machine, const Value &x, const Value &y)
{
    const double px = machine.toNumber(x);
    const double py = machine.toNumber(y);
    // Checked before rounding, because lround has no defined result for infinities or NaN.
    if (!std::isfinite(px) || !std::isfinite(py))
        return std::nullopt;
    return QPoint(int(std::lround(px * twipsPerPixel)), int(std::lround(py * twipsPerPixel)));
}

// Looks a script string up in a table of names. The match is case-sensitive, and a missing or
// unknown name gives the fallback instead of an error.
template <typename Enum, std::size_t N>
Enum named(Machine &machine, const Value &value, const std::pair<const char *, Enum> (&names)[N], Enum otherwise)
{
    if (value.isUndefined())
        return otherwise;
    const QString name = machine.toString(value);
    for (const auto &[text, result] : names) {
        if (name == QLatin1String(text))
            return result;
    }
    return otherwise;
}

// No thickness means no line, which the empty result passes on to the drawing. Other missing
// arguments fall back to defaults.
std::optional<swf::LineStyle> lineStyle(Machine &machine, Arguments a)
{
    if (argument(a, 0).isUndefined())
        return std::nullopt;
    swf::LineStyle line;
    // Clamped in pixels before scaling, so the largest width is 255 * 20 = 5100 twips, which fits
    // 16 bits.
    line.width = quint16(std::lround(std::clamp(machine.toNumber(argument(a, 0)), 0.0, 255.0) * twipsPerPixel));
    line.color = color(machine, argument(a, 1), argument(a, 2));
    line.pixelHinting = machine.toBoolean(argument(a, 3));
    const QString noScale = argument(a, 4).isUndefined() ? QString() : machine.toString(argument(a, 4));
    // "none" stops the width scaling in both directions, "horizontal" and "vertical" in one. Any
    // other text leaves both flags off.
    line.noHScale = noScale == QLatin1String("none") || noScale == QLatin1String("horizontal");
    line.noVScale = noScale == QLatin1String("none") || noScale == QLatin1String("vertical");
    const std::pair<const char *, swf::CapStyle> caps[] = {
        {"round", swf::CapStyle::Round}, {"none", swf::CapStyle::None}, {"square", swf::CapStyle::Square}};
    line.startCap = line.endCap = named(machine, argument(a, 5), caps, swf::CapStyle::Round);
    const std::pair<const char *, swf::JoinStyle> joins[] = {
        {"round", swf::JoinStyle::Round}, {"bevel", swf::JoinStyle::Bevel}, {"miter", swf::JoinStyle::Miter}};
    line.join = named(machine, argument(a, 6), joins, swf::JoinStyle::Round);
    // When the argument is missing, the limit that LineStyle starts with is kept.
    if (!argument(a, 7).isUndefined())
        line.miterLimitFactor = std::clamp(machine.toNumber(argument(a, 7)), 1.0, 255.0);
    return line;
}

double number(Machine &machine, Object *object, const char *name)
{
    return machine.toNumber(machine.getMember(Value(object), QString::fromLatin1(name)));
}

// {matrixType: "box", x, y, w, h, r} in pixels, or a Matrix's a, b, c, d, tx, ty.
swf::Matrix gradientMatrix(Machine &machine, Object *object)
{
    swf::Matrix matrix;
    if (machine.toString(machine.getMember(Value(object), QStringLiteral("matrixType"))) == QLatin1String("box")) {
        // A box 200 pixels wide gives 200 / 1638.4, about 0.122. The angle is in radians, and at 0
        // both skews vanish, leaving plain scaling.
        const double width = number(machine, object, "w") / gradientSquarePixels;
        const double height = number(machine, object, "h") / gradientSquarePixels;
        const double angle = number(machine, object, "r");
        matrix.scaleX = width * std::cos(angle);
        matrix.rotateSkew0 = width * std::sin(angle);
        matrix.rotateSkew1 = -height * std::sin(angle);
        matrix.scaleY = height * std::cos(angle);
        // The gradient square is centred on its origin, so it is moved to the middle of the box,
        // not its corner: x 10 with w 200 gives 110 pixels, or 2200 twips.
        matrix.translateX = (number(machine, object, "x") + number(machine, object, "w") / 2) * twipsPerPixel;
        matrix.translateY = (number(machine, object, "y") + number(machine, object, "h") / 2) * twipsPerPixel;
        return matrix;
    }
    // The scale and skew terms are ratios and are taken as they are; only the translation is a
    // distance and needs converting to twips.
    matrix.scaleX = number(machine, object, "a");
    matrix.rotateSkew0 = number(machine, object, "b");
    matrix.rotateSkew1 = number(machine, object, "c");
    matrix.scaleY = number(machine, object, "d");
    matrix.translateX = number(machine, object, "tx") * twipsPerPixel;
    matrix.translateY = number(machine, object, "ty") * twipsPerPixel;
    return matrix;
}

// Reads through length and numbered members, so an object shaped like an array also works. A
// length of zero or less gives an empty list.
std::vector<Value> elements(Machine &machine, Object *array)
{
    std::vector<Value> result;
    const int length = machine.toInt32(machine.getMember(Value(array), QStringLiteral("length")));
    for (int i = 0; i < length; ++i)
        result.push_back(machine.getMember(Value(array), QString::number(i)));
    return result;
}

// None when the arrays do not pair up or the type is neither linear nor radial: Flash then fills nothing.
std::optional<swf::FillStyle> gradientFill(Machine &machine, Arguments a)
{
    Object *colorArray = argument(a, 1).object();
    Object *alphaArray = argument(a, 2).object();
    Object *ratioArray = argument(a, 3).object();
    Object *matrixObject = argument(a, 4).object();
    if (!colorArray || !alphaArray || !ratioArray || !matrixObject)
        return std::nullopt;
    const QString type = machine.toString(argument(a, 0));
    // The focal argument selects a different fill type for radial gradients only; a linear one
    // stays linear.
    const bool focal = !argument(a, 7).isUndefined();
    swf::FillStyle fill;
    if (type == QLatin1String("linear"))
        fill.type = swf::FillType::LinearGradient;
    else if (type == QLatin1String("radial"))
        fill.type = focal ? swf::FillType::FocalRadialGradient : swf::FillType::RadialGradient;
    else
        return std::nullopt;
    const std::vector<Value> colors = elements(machine, colorArray);
    const std::vector<Value> alphas = elements(machine, alphaArray);
    const std::vector<Value> ratios = elements(machine, ratioArray);
    // The full lengths are compared before the list is cut to the maximum, so 20 colours with 15
    // alphas are refused although only 15 records would be used.
    if (colors.size() != alphas.size() || colors.size() != ratios.size())
        return std::nullopt;
    for (std::size_t i = 0; i < std::min(colors.size(), maxGradientRecords); ++i) {
        // Clamped first so the value fits 8 bits: 300 becomes 255 and -5 becomes 0.
        const auto ratio = quint8(std::clamp(machine.toNumber(ratios[i]), 0.0, 255.0));
        fill.gradient.records.push_back({ratio, color(machine, colors[i], alphas[i])});
    }
    const std::pair<const char *, swf::SpreadMode> spreads[] = {
        {"pad", swf::SpreadMode::Pad}, {"reflect", swf::SpreadMode::Reflect}, {"repeat", swf::SpreadMode::Repeat}};
    fill.gradient.spread = named(machine, argument(a, 5), spreads, swf::SpreadMode::Pad);
    const std::pair<const char *, swf::InterpolationMode> modes[] = {{"RGB", swf::InterpolationMode::Rgb},
                                                                     {"linearRGB", swf::InterpolationMode::LinearRgb}};
    fill.gradient.interpolation = named(machine, argument(a, 6), modes, swf::InterpolationMode::Rgb);
    if (focal)
        fill.focalPoint = std::clamp(machine.toNumber(argument(a, 7)), -1.0, 1.0);
    // The matrix is read last, after the checks that can refuse the gradient.
    fill.matrix = gradientMatrix(machine, matrixObject);
    return fill;
}

} // namespace

void defineDrawingMethods(Machine &installing, Object *prototype)
{
    // The installing machine is used only while defining. The functions work with the machine
    // passed to them at each call.
    const auto method = [&installing, prototype](const char *name, avm1::NativeFunction function) {
        installing.defineMethod(prototype, QString::fromLatin1(name), std::move(function));
    };
    method("beginFill", [](Machine &machine, Object *t, Arguments a) {
        if (render::Drawing *drawing = drawingOf(t)) {
            // Without a colour the call ends the current fill instead of starting a black one.
            if (argument(a, 0).isUndefined()) {
                drawing->endFill();
            } else {
                swf::FillStyle fill;
                fill.color = color(machine, argument(a, 0), argument(a, 1));
                drawing->beginFill(fill);
            }
        }
        return Value();
    });
    method("beginGradientFill", [](Machine &machine, Object *t, Arguments a) {
        if (render::Drawing *drawing = drawingOf(t)) {
            // Bad gradient arguments end the current fill, so later shapes are not painted with
            // the previous one.
            if (const std::optional<swf::FillStyle> fill = gradientFill(machine, a))
                drawing->beginFill(*fill);
            else
                drawing->endFill();
        }
        return Value();
    });
    // beginBitmapFill(bitmap, matrix, repeat, smoothing): the matrix maps the bitmap's pixels to the clip's.
    method("beginBitmapFill", [](Machine &machine, Object *t, Arguments a) {
        render::Drawing *drawing = drawingOf(t);
        BitmapDataObject *bitmap = asBitmapData(argument(a, 0));
        if (!drawing)
            return Value();
        // A bitmap without pixels is treated like no bitmap at all, and the fill ends.
        if (!bitmap || !bitmap->pixels) {
            drawing->endFill();
            return Value();
        }
        // Repeating is the default only when the argument is left out; an undefined passed
        // explicitly converts to false. Smoothing is off unless asked for.
        const bool repeat = a.size() <= 2 || machine.toBoolean(a[2]);
        const bool smooth = machine.toBoolean(argument(a, 3));
        swf::FillStyle fill;
        fill.type = repeat ? (smooth ? swf::FillType::RepeatingBitmap : swf::FillType::NonSmoothedRepeatingBitmap)
                           : (smooth ? swf::FillType::ClippedBitmap : swf::FillType::NonSmoothedClippedBitmap);
        geom::Affine matrix;
        if (Object *given = argument(a, 1).object())
            matrix = geom::readMatrix(machine, given);
        // The fill matrix maps bitmap pixels to twips, so the scale and skew terms grow by 20:
        // with a at 1, one bitmap pixel covers 20 twips. The translation is handed over as it was
        // read.
        fill.matrix = geom::toSwf({matrix.a * twipsPerPixel, matrix.b * twipsPerPixel, matrix.c * twipsPerPixel,
                                   matrix.d * twipsPerPixel, matrix.tx, matrix.ty});
        drawing->beginBitmapFill(fill, bitmap->pixels);
        return Value();
    });
    method("lineGradientStyle", [](Machine &machine, Object *t, Arguments a) {
        render::Drawing *drawing = drawingOf(t);
        // Unlike a fill, a gradient that is refused leaves the current line style as it was.
        if (const std::optional<swf::FillStyle> fill = gradientFill(machine, a); drawing && fill)
            drawing->lineGradient(*fill);
        return Value();
    });
    method("lineStyle", [](Machine &machine, Object *t, Arguments a) {
        if (render::Drawing *drawing = drawingOf(t))
            drawing->lineStyle(lineStyle(machine, a));
        return Value();
    });
    // Both methods share one body. The flag is captured by value, since the loop variable is gone
    // by the time script calls them.
    for (const bool line : {false, true}) {
        method(line ? "lineTo" : "moveTo", [line](Machine &machine, Object *t, Arguments a) {
            render::Drawing *drawing = drawingOf(t);
            const std::optional<QPoint> to = point(machine, argument(a, 0), argument(a, 1));
            // The argument count is tested as well as the point, so a missing coordinate is
            // refused whatever number undefined converts to.
            if (!drawing || !to || a.size() < 2)
                return Value();
            if (line)
                drawing->lineTo(*to);
            else
                drawing->moveTo(*to);
            return Value();
        });
    }
    method("curveTo", [](Machine &machine, Object *t, Arguments a) {
        render::Drawing *drawing = drawingOf(t);
        const std::optional<QPoint> control = point(machine, argument(a, 0), argument(a, 1));
        const std::optional<QPoint> anchor = point(machine, argument(a, 2), argument(a, 3));
        // The control point comes first and the end of the curve second. If either is not finite
        // the whole segment is skipped, leaving the pen where it was.
        if (drawing && control && anchor && a.size() >= 4)
            drawing->curveTo(*control, *anchor);
        return Value();
    });
    method("endFill", [](Machine &, Object *t, Arguments) {
        if (render::Drawing *drawing = drawingOf(t))
            drawing->endFill();
        return Value();
    });
    method("clear", [](Machine &, Object *t, Arguments) {
        if (render::Drawing *drawing = drawingOf(t))
            drawing->clear();
        return Value();
    });
}

} // namespace playback::builtins
