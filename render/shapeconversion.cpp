/*
 * Converts swf colours, matrices and styles into the renderer's own types and plays shape records
 * into a ShapeBuilder, which gives back one path per style in use. Styles are converted first,
 * because beginLayer needs the whole table before a record can pick a style by number. Plain
 * shapes and glyphs share one walk over the records, with the builder's own position as the pen.
 * Morphs blend styles and points with a single Mix weight and walk two record lists at once, so
 * they keep a separate pen for each side.
 */
#include "render/shapeconversion.h"

#include <climits>
#include <cmath>

namespace render {

namespace {

// clang-format off
constexpr struct { swf::FillType type; FillKind kind; } fillKinds[] = {
    {swf::FillType::Solid, FillKind::Solid},
    {swf::FillType::LinearGradient, FillKind::LinearGradient},
    {swf::FillType::RadialGradient, FillKind::RadialGradient},
    {swf::FillType::FocalRadialGradient, FillKind::FocalGradient},
    {swf::FillType::RepeatingBitmap, FillKind::Bitmap},
    {swf::FillType::ClippedBitmap, FillKind::Bitmap},
    {swf::FillType::NonSmoothedRepeatingBitmap, FillKind::Bitmap},
    {swf::FillType::NonSmoothedClippedBitmap, FillKind::Bitmap},
};
constexpr struct { swf::CapStyle style; Cap cap; } caps[] = {
    {swf::CapStyle::Round, Cap::Round}, {swf::CapStyle::None, Cap::None}, {swf::CapStyle::Square, Cap::Square},
};
constexpr struct { swf::JoinStyle style; Join join; } joins[] = {
    {swf::JoinStyle::Round, Join::Round}, {swf::JoinStyle::Bevel, Join::Bevel}, {swf::JoinStyle::Miter, Join::Miter},
};
constexpr struct { swf::SpreadMode mode; GradientSpread spread; } spreads[] = {
    {swf::SpreadMode::Pad, GradientSpread::Pad},
    {swf::SpreadMode::Reflect, GradientSpread::Reflect},
    {swf::SpreadMode::Repeat, GradientSpread::Repeat},
};
// clang-format on

FillKind kindOf(swf::FillType type)
{
    for (const auto &row : fillKinds) {
        if (row.type == type)
            return row.kind;
    }
    // A type that the table lacks is painted as a plain colour.
    return FillKind::Solid;
}

Cap capOf(swf::CapStyle style)
{
    for (const auto &row : caps) {
        if (row.style == style)
            return row.cap;
    }
    // An unlisted style falls back to round, the value a new Stroke starts with.
    return Cap::Round;
}

Join joinOf(swf::JoinStyle style)
{
    for (const auto &row : joins) {
        if (row.style == style)
            return row.join;
    }
    return Join::Round;
}

GradientSpread spreadOf(swf::SpreadMode mode)
{
    for (const auto &row : spreads) {
        if (row.mode == mode)
            return row.spread;
    }
    return GradientSpread::Pad;
}

GradientInterpolation interpolationOf(swf::InterpolationMode mode)
{
    return mode == swf::InterpolationMode::LinearRgb ? GradientInterpolation::LinearRgb : GradientInterpolation::Rgb;
}

// Sets the parts of a fill that both ends of a morph share.
Fill fillOfType(swf::FillType type, quint16 bitmapId)
{
    Fill fill;
    fill.kind = kindOf(type);
    // Other kinds keep Fill's defaults, so bitmapId stays -1, which no quint16 id can equal.
    if (fill.kind == FillKind::Bitmap) {
        fill.bitmapId = bitmapId;
        fill.repeat = swf::isRepeatingBitmap(type);
        fill.smooth = swf::isSmoothedBitmap(type);
    }
    return fill;
}

Stroke strokeOfShape(swf::CapStyle cap, swf::JoinStyle join, double miterLimit, bool noHScale, bool noVScale,
                     bool noClose)
{
    Stroke stroke;
    stroke.cap = capOf(cap);
    stroke.join = joinOf(join);
    stroke.miterLimit = miterLimit;
    // The swf flags forbid scaling and closing while Stroke's fields allow them, hence the
    // negations.
    stroke.scaleX = !noHScale;
    stroke.scaleY = !noVScale;
    stroke.close = !noClose;
    return stroke;
}

QPoint toPoint(const swf::Point &point) { return {point.x, point.y}; }

// Follows one side's position in that side's own, unblended coordinates. An edge adds its offsets,
// and a curve adds both the control and the anchor part because the anchor counts from the control
// point. A moveTo sets the position outright, and a style change without one leaves it alone.
struct Pen
{
    QPoint position;
    void move(const swf::ShapeRecord &record)
    {
        if (const auto *line = std::get_if<swf::StraightEdge>(&record))
            position += QPoint(line->dx, line->dy);
        else if (const auto *curve = std::get_if<swf::CurvedEdge>(&record))
            position += QPoint(curve->controlDx + curve->anchorDx, curve->controlDy + curve->anchorDy);
        else if (const auto &moveTo = std::get<swf::StyleChange>(record).moveTo)
            position = toPoint(*moveTo);
    }
};

// The control point and end of an edge; a straight edge bends at its middle.
std::pair<QPoint, QPoint> edgePoints(const QPoint &from, const swf::ShapeRecord &record)
{
    if (const auto *curve = std::get_if<swf::CurvedEdge>(&record)) {
        const QPoint control = from + QPoint(curve->controlDx, curve->controlDy);
        return {control, control + QPoint(curve->anchorDx, curve->anchorDy)};
    }
    const auto &line = std::get<swf::StraightEdge>(record);
    return {from + QPoint(line.dx / 2, line.dy / 2), from + QPoint(line.dx, line.dy)};
}

void applyStyles(ShapeBuilder &builder, const swf::StyleChange &change)
{
    // An absent number keeps the style in use, while 0 switches it off. Capping at INT_MAX keeps a
    // huge number from turning negative in the cast: 4294967295 becomes 2147483647, which the
    // builder then treats as none if it lies beyond the style table.
    if (change.fill0)
        builder.setFill0(int(std::min<quint32>(*change.fill0, INT_MAX)));
    if (change.fill1)
        builder.setFill1(int(std::min<quint32>(*change.fill1, INT_MAX)));
    if (change.line)
        builder.setLine(int(std::min<quint32>(*change.line, INT_MAX)));
}

std::vector<Fill> toFills(const std::vector<swf::FillStyle> &styles)
{
    std::vector<Fill> fills;
    fills.reserve(styles.size());
    for (const swf::FillStyle &style : styles)
        fills.push_back(toFill(style));
    return fills;
}

std::vector<Stroke> toStrokes(const std::vector<swf::LineStyle> &styles)
{
    std::vector<Stroke> strokes;
    strokes.reserve(styles.size());
    for (const swf::LineStyle &style : styles)
        strokes.push_back(toStroke(style));
    return strokes;
}

void addRecords(ShapeBuilder &builder, const std::vector<swf::ShapeRecord> &records)
{
    for (const swf::ShapeRecord &record : records) {
        if (const auto *change = std::get_if<swf::StyleChange>(&record)) {
            // New styles must come first: beginLayer resets the styles in use to none, and the
            // numbers set further down index the new table. The builder's position survives the
            // change of layer, so a record without a moveTo carries on from where the last edge
            // ended.
            if (change->newStyles)
                builder.beginLayer(toFills(change->newStyles->fills), toStrokes(change->newStyles->lines));
            if (change->moveTo)
                builder.moveTo(toPoint(*change->moveTo));
            applyStyles(builder, *change);
            continue;
        }
        // Edge offsets are relative, so the position has to be read before the edge moves it on.
        const auto [control, to] = edgePoints(builder.position(), record);
        if (std::holds_alternative<swf::CurvedEdge>(record))
            builder.curveTo(control, to);
        else
            builder.lineTo(to);
    }
}

// Blends a start value with an end value by one weight: with end at 0.25, 100 and 200 give 125.
// Points and colour channels are rounded to whole numbers, while matrix entries and plain numbers
// keep their fractions.
struct Mix
{
    double end = 0; // weight of the end shape, 0..1

    double operator()(double a, double b) const { return a + (b - a) * end; }
    // lround takes halves away from zero, so 10.5 becomes 11 and -10.5 becomes -11.
    int round(int a, int b) const { return int(std::lround((*this)(a, b))); }
    QPoint operator()(const QPoint &a, const QPoint &b) const { return {round(a.x(), b.x()), round(a.y(), b.y())}; }
    QColor operator()(const swf::Rgba &a, const swf::Rgba &b) const
    {
        return QColor(round(a.r, b.r), round(a.g, b.g), round(a.b, b.b), round(a.a, b.a));
    }
    QTransform operator()(const swf::Matrix &a, const swf::Matrix &b) const
    {
        // Blends entry by entry, in the same argument order as toTransform.
        return QTransform((*this)(a.scaleX, b.scaleX), (*this)(a.rotateSkew0, b.rotateSkew0),
                          (*this)(a.rotateSkew1, b.rotateSkew1), (*this)(a.scaleY, b.scaleY),
                          (*this)(a.translateX, b.translateX), (*this)(a.translateY, b.translateY));
    }
};

Fill mixFill(const swf::MorphFillStyle &style, const Mix &mix)
{
    Fill fill = fillOfType(style.type, style.bitmapId);
    fill.color = mix(style.startColor, style.endColor);
    fill.matrix = mix(style.startMatrix, style.endMatrix);
    fill.spread = spreadOf(style.spread);
    fill.interpolation = interpolationOf(style.interpolation);
    fill.focalPoint = mix(style.startFocalPoint, style.endFocalPoint);
    // The ratio is blended unrounded and scaled afterwards: 0 and 255 at half weight give 127.5,
    // which is position 0.5.
    for (const swf::MorphGradientRecord &record : style.gradient)
        fill.stops.push_back(
            {mix(record.startRatio, record.endRatio) / 255.0, mix(record.startColor, record.endColor)});
    return fill;
}

Stroke mixStroke(const swf::MorphLineStyle &style, const Mix &mix)
{
    // Cap, join, miter limit and the scaling flags hold one value for the whole morph; only width,
    // colour and the optional fill are blended.
    Stroke stroke = strokeOfShape(style.startCap, style.join, style.miterLimitFactor, style.noHScale, style.noVScale,
                                  style.noClose);
    stroke.width = mix.round(style.startWidth, style.endWidth);
    stroke.color = mix(style.startColor, style.endColor);
    if (style.fill)
        stroke.fill = mixFill(*style.fill, mix);
    return stroke;
}

// Walks the start and end records side by side: edges pair up one to one, style changes come from
// the start shape and moves from either, each side keeping its own pen.
void addMorphRecords(ShapeBuilder &builder, const swf::DefineMorphShape &morph, const Mix &mix)
{
    const auto &start = morph.startShape.records;
    const auto &end = morph.endShape.records;
    Pen startPen;
    Pen endPen;
    std::size_t s = 0;
    std::size_t e = 0;
    // The walk ends with the shorter list, so records left over on the other side draw nothing.
    while (s < start.size() && e < end.size()) {
        const auto *startChange = std::get_if<swf::StyleChange>(&start[s]);
        const auto *endChange = std::get_if<swf::StyleChange>(&end[e]);
        // A style change on one side alone is consumed while the other side waits at its edge, so
        // the edges that follow still pair up.
        if (startChange || endChange) {
            bool moved = false;
            if (startChange) {
                moved = startChange->moveTo.has_value();
                startPen.move(start[s++]);
            }
            if (endChange) {
                moved = moved || endChange->moveTo.has_value();
                endPen.move(end[e++]);
            }
            // Either side's move lifts the blended pen, even if the other side stayed where it
            // was. Without a move the builder is left alone, since its moveTo ends the stroke
            // being collected and would cut an outline in two.
            if (moved)
                builder.moveTo(mix(startPen.position, endPen.position));
            if (startChange)
                applyStyles(builder, *startChange);
            continue;
        }
        const auto [startControl, startTo] = edgePoints(startPen.position, start[s]);
        const auto [endControl, endTo] = edgePoints(endPen.position, end[e]);
        // One curved side is enough to draw a curve. The straight side then lends its middle as
        // the control point, which bends nothing at its own end of the morph and lets the bend
        // grow gradually towards the other.
        const bool curved =
            std::holds_alternative<swf::CurvedEdge>(start[s]) || std::holds_alternative<swf::CurvedEdge>(end[e]);
        if (curved)
            builder.curveTo(mix(startControl, endControl), mix(startTo, endTo));
        else
            builder.lineTo(mix(startTo, endTo));
        // The pens advance by the unblended ends. Taking builder.position() instead would feed the
        // rounded blend back into both sides and let the errors add up along the outline.
        startPen.position = startTo;
        endPen.position = endTo;
        ++s;
        ++e;
    }
}

} // namespace

QColor toColor(const swf::Rgba &color) { return QColor(color.r, color.g, color.b, color.a); }

QTransform toTransform(const swf::Matrix &m)
{
    // QTransform takes its entries by rows, so rotateSkew0 is the share of x that goes into y, and
    // rotateSkew1 the share of y that goes into x.
    return QTransform(m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX, m.translateY);
}

ColorTransform toColorTransform(const swf::ColorTransform &t)
{
    return {{t.redMultiplier, t.greenMultiplier, t.blueMultiplier, t.alphaMultiplier},
            {t.redAdd, t.greenAdd, t.blueAdd, t.alphaAdd}};
}

Fill toFill(const swf::FillStyle &style)
{
    Fill fill = fillOfType(style.type, style.bitmapId);
    fill.color = toColor(style.color);
    fill.matrix = toTransform(style.matrix);
    fill.spread = spreadOf(style.gradient.spread);
    fill.interpolation = interpolationOf(style.gradient.interpolation);
    fill.focalPoint = style.focalPoint;
    // Ratios run from 0 to 255 and positions from 0 to 1, so a ratio of 51 lands at 0.2.
    for (const swf::GradientRecord &record : style.gradient.records)
        fill.stops.push_back({record.ratio / 255.0, toColor(record.color)});
    return fill;
}

Stroke toStroke(const swf::LineStyle &style)
{
    Stroke stroke = strokeOfShape(style.startCap, style.join, style.miterLimitFactor, style.noHScale, style.noVScale,
                                  style.noClose);
    stroke.width = style.width;
    stroke.color = toColor(style.color);
    if (style.fill)
        stroke.fill = toFill(*style.fill);
    return stroke;
}

ShapeGraphic buildShape(const swf::DefineShape &shape)
{
    ShapeBuilder builder(shape.usesFillWindingRule ? Qt::WindingFill : Qt::OddEvenFill);
    // The shape's own table opens the first layer; each record that brings new styles opens
    // another.
    builder.beginLayer(toFills(shape.shape.styles.fills), toStrokes(shape.shape.styles.lines));
    addRecords(builder, shape.shape.records);
    return builder.finish();
}

ShapeGraphic buildMorphShape(const swf::DefineMorphShape &morph, quint16 ratio)
{
    // A ratio of 0 gives weight 0 and 65535 gives exactly 1, so both ends reproduce their shape
    // without any blending.
    const Mix mix{ratio / 65535.0};
    std::vector<Fill> fills;
    for (const swf::MorphFillStyle &style : morph.fills)
        fills.push_back(mixFill(style, mix));
    std::vector<Stroke> strokes;
    for (const swf::MorphLineStyle &style : morph.lines)
        strokes.push_back(mixStroke(style, mix));
    ShapeBuilder builder;
    // The blended styles form the only layer, as addMorphRecords never begins another.
    builder.beginLayer(std::move(fills), std::move(strokes));
    addMorphRecords(builder, morph, mix);
    return builder.finish();
}

QPainterPath glyphOutline(const swf::Shape &glyph)
{
    ShapeBuilder builder;
    // The table holds one default fill and no strokes. Records that choose fill 1 therefore select
    // it, while higher fill numbers and all line numbers count as none.
    builder.beginLayer({Fill{}}, {});
    addRecords(builder, glyph.records);
    const ShapeGraphic graphic = builder.finish();
    QPainterPath outline;
    // Only the paths are kept, as the caller supplies the colour. Regions from all layers go into
    // one outline.
    for (const ShapeLayer &layer : graphic.layers) {
        for (const StyledPath &fill : layer.fillPaths)
            outline.addPath(fill.path);
    }
    outline.setFillRule(Qt::OddEvenFill);
    return outline;
}

} // namespace render
