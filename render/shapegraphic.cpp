/*
 * Collects a shape's edges per style and turns them into paths, one layer for each style table.
 * Each edge passes through addEdge, which hands it to the contours of the fills on its two sides
 * and to the stroke chain. The chain becomes a path whenever the pen moves, the line style changes
 * or the layer ends; fill contours are joined only when the layer ends. A caller begins a layer
 * before choosing styles and calls finish once, at the end.
 */
#include "render/shapegraphic.h"

#include <cstdlib>

namespace render {

namespace {

// Accepts one move and four lines that return to the start, such as (0,0), (10,0), (10,5), (0,5),
// (0,0). Elements 0 and 2 are then opposite corners, and normalized() turns the result the right
// way round if the outline began at another corner.
std::optional<QRectF> asRectangle(const QPainterPath &path)
{
    if (path.elementCount() != 5 || !path.elementAt(0).isMoveTo())
        return std::nullopt;
    const bool firstHorizontal = path.elementAt(0).y == path.elementAt(1).y;
    for (int i = 1; i < 5; ++i) {
        const QPainterPath::Element &from = path.elementAt(i - 1);
        const QPainterPath::Element &to = path.elementAt(i);
        const bool horizontal = from.y == to.y;
        const bool vertical = from.x == to.x;
        // Sides alternate between horizontal and vertical, none diagonal, none empty.
        if (!to.isLineTo() || horizontal == vertical || horizontal != (firstHorizontal == (i % 2 == 1)))
            return std::nullopt;
    }
    if (QPointF(path.elementAt(4)) != QPointF(path.elementAt(0)))
        return std::nullopt;
    return QRectF(QPointF(path.elementAt(0)), QPointF(path.elementAt(2))).normalized();
}

} // namespace

void ShapeBuilder::beginLayer(std::vector<Fill> fills, std::vector<Stroke> strokes)
{
    // The previous layer must be closed while its styles and m_line still stand, because flushing
    // the stroke reads both.
    endLayer();
    m_layer.fills = std::move(fills);
    m_layer.strokes = std::move(strokes);
    m_contours.assign(m_layer.fills.size(), {});
    m_strokePaths.assign(m_layer.strokes.size(), {});
    m_fill0 = m_fill1 = m_line = 0;
}

int ShapeBuilder::checked(int style, std::size_t count) const
{
    // Numbers start at 1, so with three styles 3 is still valid, while 4 and -1 become 0.
    return style >= 0 && std::size_t(style) <= count ? style : 0;
}

void ShapeBuilder::moveTo(QPoint point)
{
    flushStroke();
    m_position = point;
}

void ShapeBuilder::setFill0(int style) { m_fill0 = checked(style, m_layer.fills.size()); }

void ShapeBuilder::setFill1(int style) { m_fill1 = checked(style, m_layer.fills.size()); }

void ShapeBuilder::setLine(int style)
{
    // The chain belongs to the old style, and flushStroke finds its path through m_line, so it has
    // to run before the change.
    flushStroke();
    m_line = checked(style, m_layer.strokes.size());
}

void ShapeBuilder::lineTo(QPoint to) { addEdge({m_position, m_position, to, false}); }

void ShapeBuilder::curveTo(QPoint control, QPoint to) { addEdge({m_position, control, to, true}); }

void ShapeBuilder::addEdge(const ShapeEdge &edge)
{
    m_position = edge.to;
    const QPoint toControl = edge.control - edge.from;
    const QPoint fromControl = edge.to - edge.control;
    // Sums the run by way of the control point: a curve from (0,0) over (10,20) to (20,0) adds 20
    // across and 40 down. A straight edge has its control at its start and adds just its own
    // extent.
    m_graphic.edgeRun += QSizeF(std::abs(toControl.x()) + std::abs(fromControl.x()),
                                std::abs(toControl.y()) + std::abs(fromControl.y()));
    ++m_graphic.edgeCount;
    if (m_fill1 > 0)
        m_contours[std::size_t(m_fill1 - 1)].add(edge);
    if (m_fill0 > 0)
        m_contours[std::size_t(m_fill0 - 1)].add(edge.reversed());
    // Fills are painted in style order, so the seam is stored with the lower number, which is
    // painted first. Between fills 2 and 5 it goes under index 1, fill 2's place in the table.
    if (m_fill0 > 0 && m_fill1 > 0 && m_fill0 != m_fill1) {
        QPainterPath &shared = m_sharedEdges[std::size_t(std::min(m_fill0, m_fill1) - 1)];
        shared.moveTo(edge.from);
        appendEdge(shared, edge);
    }
    if (m_line > 0)
        m_strokeChain.push_back(edge);
}

void ShapeBuilder::flushStroke()
{
    if (m_strokeChain.empty())
        return;
    // Edges join the chain only while m_line is above 0, and each change of style flushes first,
    // so the index cannot wrap below zero.
    const auto style = std::size_t(m_line - 1);
    QPainterPath &path = m_strokePaths[style];
    path.moveTo(m_strokeChain.front().from);
    for (const ShapeEdge &edge : m_strokeChain)
        appendEdge(path, edge);
    if (m_strokeChain.back().to == m_strokeChain.front().from && m_layer.strokes[style].close)
        path.closeSubpath();
    m_strokeChain.clear();
}

void ShapeBuilder::endLayer()
{
    flushStroke();
    for (std::size_t i = 0; i < m_contours.size(); ++i) {
        if (m_contours[i].isEmpty())
            continue;
        QPainterPath path = m_contours[i].closedContours(m_fillRule);
        // Edges that only go out and back enclose nothing.
        if (path.isEmpty() || path.boundingRect().isEmpty())
            continue;
        m_graphic.bounds |= path.boundingRect();
        const auto shared = m_sharedEdges.find(i);
        // Must be worked out before the path is moved into the list below.
        const std::optional<QRectF> rectangle = asRectangle(path);
        m_layer.fillPaths.push_back(
            {i, std::move(path), shared == m_sharedEdges.end() ? QPainterPath() : shared->second, rectangle});
    }
    for (std::size_t i = 0; i < m_strokePaths.size(); ++i) {
        if (m_strokePaths[i].isEmpty())
            continue;
        // A thin stroke counts as at least 20 twips wide, so a hairline of width 0 still widens
        // the bounds by 10 on each side.
        const qreal halfWidth = std::max(m_layer.strokes[i].width, 20) / 2.0;
        m_graphic.bounds |= m_strokePaths[i].boundingRect().adjusted(-halfWidth, -halfWidth, halfWidth, halfWidth);
        m_layer.strokePaths.push_back({i, std::move(m_strokePaths[i]), {}, {}});
    }
    if (!m_layer.fillPaths.empty() || !m_layer.strokePaths.empty())
        m_graphic.layers.push_back(std::move(m_layer));
    m_layer = {};
    m_contours.clear();
    m_strokePaths.clear();
    // The keys are indices into this layer's fills and would point at the wrong styles in the next
    // one.
    m_sharedEdges.clear();
}

ShapeGraphic ShapeBuilder::finish()
{
    endLayer();
    return std::move(m_graphic);
}

} // namespace render
