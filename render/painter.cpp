/*
 * Draws characters and loose shapes through a FillPainter, and gives their extent, cost and clip
 * outline under a transform. Drawing first drops what is fully transparent or outside the clip,
 * then combines world into the painter's transform and paints in the source's own units. Extents
 * and clip outlines are mapped by world alone, without the painter's transform.
 */
#include "render/painter.h"

#include <cmath>

namespace render {

namespace {

bool outsideClip(const QPainter &painter, const QRectF &deviceBounds)
{
    if (deviceBounds.isEmpty())
        return true;
    // Without clipping, clipBoundingRect() is empty and would reject everything. It is in the
    // painter's logical coordinates, so callers test before world is combined into the painter's
    // transform.
    return painter.hasClipping() && !painter.clipBoundingRect().intersects(deviceBounds);
}

void unite(QPainterPath &result, const QPainterPath &path) { result = result.isEmpty() ? path : result.united(path); }

} // namespace

void Painter::draw(QPainter &painter, quint16 id, const QTransform &world, const ColorTransform &colors, quint16 ratio)
{
    if (colors.hidesEverything())
        return;
    if (outsideClip(painter, deviceBounds(id, world, ratio)))
        return;
    painter.save();
    // Built after save(), because its constructor changes render hints that restore() has to put
    // back.
    FillPainter fills(painter, m_library.bitmaps(), colors, m_quality, m_stagePixelsPerTwip);
    if (const ShapeGraphic *shape = m_library.shape(id, ratio)) {
        painter.setTransform(world, true);
        paintLayers(fills, *shape);
    } else if (const TextGraphic *text = m_library.text(id)) {
        painter.setTransform(text->matrix * world, true);
        for (const TextRun &run : text->runs)
            fills.fillSolid(run.color, run.path);
    }
    painter.restore();
}

void Painter::drawShape(QPainter &painter, const ShapeGraphic &shape, const QTransform &world,
                        const ColorTransform &colors)
{
    if (colors.hidesEverything() || shape.bounds.isEmpty() ||
        outsideClip(painter, world.mapRect(shape.bounds).adjusted(-1, -1, 1, 1)))
        return;
    painter.save();
    FillPainter fills(painter, m_library.bitmaps(), colors, m_quality, m_stagePixelsPerTwip);
    painter.setTransform(world, true);
    paintLayers(fills, shape);
    painter.restore();
}

void Painter::paintLayers(FillPainter &fills, const ShapeGraphic &shape)
{
    // Within a layer strokes cover fills, and a later layer covers both. Style numbers index that
    // layer's own lists.
    for (const ShapeLayer &layer : shape.layers) {
        for (const StyledPath &path : layer.fillPaths)
            fills.fill(layer.fills[path.style], path);
        for (const StyledPath &path : layer.strokePaths)
            fills.stroke(layer.strokes[path.style], path.path);
    }
}

QRectF Painter::deviceBounds(quint16 id, const QTransform &world, quint16 ratio)
{
    const QRectF bounds = m_library.bounds(id, ratio);
    // Checked before the slack is added, which would turn an empty rectangle into one two pixels
    // wide.
    if (bounds.isEmpty())
        return {};
    // A pixel of slack: hairlines and anti-aliased edges reach past the outline.
    return world.mapRect(bounds).adjusted(-1, -1, 1, 1);
}

qreal Painter::fillCost(quint16 id, const QTransform &world, quint16 ratio)
{
    const ShapeGraphic *shape = m_library.shape(id, ratio);
    return shape ? fillCost(*shape, world) : 0;
}

qreal Painter::fillCost(const ShapeGraphic &shape, const QTransform &world)
{
    // Lengths of the transformed unit axes, so turning the shape does not change its cost. At a
    // scale of 0.05, an edgeRun of 2000 by 1000 costs 100 + 50, plus pixelsPerEdge for each edge.
    const qreal across = std::hypot(world.m11(), world.m12());
    const qreal down = std::hypot(world.m21(), world.m22());
    return shape.edgeRun.width() * across + shape.edgeRun.height() * down + shape.edgeCount * pixelsPerEdge;
}

QPainterPath Painter::clipPath(quint16 id, const QTransform &world, quint16 ratio)
{
    if (const ShapeGraphic *shape = m_library.shape(id, ratio))
        return clipPath(*shape, world);
    QPainterPath result;
    if (const TextGraphic *text = m_library.text(id)) {
        for (const TextRun &run : text->runs)
            unite(result, (text->matrix * world).map(run.path));
    }
    return result;
}

QPainterPath Painter::clipPath(const ShapeGraphic &shape, const QTransform &world)
{
    QPainterPath result;
    for (const ShapeLayer &layer : shape.layers) {
        // Strokes are left out, so a shape with lines alone gives an empty path.
        for (const StyledPath &path : layer.fillPaths)
            unite(result, world.map(path.path));
    }
    return result;
}

} // namespace render
