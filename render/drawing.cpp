/*
 * Records pen calls as shape records and converts them to a graphic on demand. The pen, fill and
 * line the caller has set are tracked apart from those the records have reached, and addEdge()
 * writes the difference just before an edge needs it. Setting a style adds no record by itself,
 * though beginFill() first closes an outline left open. graphic() keeps its result until the next
 * recorded edge.
 */
#include "render/drawing.h"

#include "render/shapeconversion.h"

namespace render {

void Drawing::beginFill(const swf::FillStyle &fill)
{
    // Must come before m_fill changes, since the closing edge belongs to the old fill.
    closeFill();
    m_shape.styles.fills.push_back(fill);
    m_fill = quint32(m_shape.styles.fills.size());
    m_fillStart = m_pen;
}

void Drawing::beginBitmapFill(const swf::FillStyle &fill, std::shared_ptr<const ScriptBitmap> pixels)
{
    beginFill(fill);
    m_scriptBitmaps[m_fill - 1] = std::move(pixels);
}

qint64 Drawing::bitmapsKey() const
{
    qint64 key = 0;
    for (const auto &[index, pixels] : m_scriptBitmaps)
        key = key * 31 + pixels->image().cacheKey();
    return key;
}

void Drawing::endFill()
{
    closeFill();
    m_fill = 0;
}

void Drawing::lineStyle(std::optional<swf::LineStyle> line)
{
    if (!line) {
        m_line = 0;
        return;
    }
    m_shape.styles.lines.push_back(*line);
    m_line = quint32(m_shape.styles.lines.size());
}

void Drawing::lineGradient(const swf::FillStyle &fill)
{
    if (m_line == 0)
        return;
    // Works on a copy added as a new style, so edges already drawn keep their line.
    swf::LineStyle line = m_shape.styles.lines[m_line - 1];
    line.fill = fill;
    lineStyle(line);
}

void Drawing::moveTo(QPoint to)
{
    closeFill();
    m_pen = to;
    m_fillStart = to;
}

void Drawing::lineTo(QPoint to) { addEdge(swf::StraightEdge{to.x() - m_pen.x(), to.y() - m_pen.y()}, to); }

void Drawing::curveTo(QPoint control, QPoint anchor)
{
    // The anchor is relative to the control point, not the pen: pen (0, 0), control (10, 0) and
    // anchor (10, 10) give 10, 0, 0, 10.
    addEdge(swf::CurvedEdge{control.x() - m_pen.x(), control.y() - m_pen.y(), anchor.x() - control.x(),
                            anchor.y() - control.y()},
            anchor);
}

// A fill's outline ends where it began, by an edge without a line; the pen stays where it was.
void Drawing::closeFill()
{
    if (m_fill == 0 || m_pen == m_fillStart)
        return;
    const QPoint pen = m_pen;
    const quint32 line = m_line;
    // addEdge() reads m_line, so it is zero for this one edge. The records then stand at
    // m_fillStart without a line, and the next recorded edge writes whatever differs from that.
    m_line = 0;
    lineTo(m_fillStart);
    m_line = line;
    m_pen = pen;
}

// An edge with neither a fill nor a line only moves the pen.
void Drawing::addEdge(const swf::ShapeRecord &edge, QPoint to)
{
    if (m_fill != 0 || m_line != 0) {
        swf::StyleChange change;
        if (m_recordPen != m_pen)
            change.moveTo = swf::Point{m_pen.x(), m_pen.y()};
        if (m_recordFill != m_fill)
            change.fill1 = m_fill;
        if (m_recordLine != m_line)
            change.line = m_line;
        if (change != swf::StyleChange())
            m_shape.records.push_back(change);
        m_shape.records.push_back(edge);
        m_recordPen = to;
        m_recordFill = m_fill;
        m_recordLine = m_line;
        m_graphic.reset();
    }
    m_pen = to;
}

swf::Shape Drawing::shape() const
{
    // Closing a copy leaves the outline open here, so drawing can go on after a shape is taken.
    Drawing closed = *this;
    closed.closeFill();
    return closed.m_shape;
}

std::shared_ptr<const ShapeGraphic> Drawing::graphic() const
{
    if (!m_graphic) {
        swf::DefineShape define;
        define.version = 4;
        define.shape = shape();
        ShapeGraphic built = buildShape(define);
        if (!built.layers.empty()) {
            std::vector<Fill> &fills = built.layers.front().fills;
            for (const auto &[index, pixels] : m_scriptBitmaps) {
                if (index < fills.size())
                    fills[index].scriptBitmap = pixels;
            }
        }
        m_graphic = std::make_shared<const ShapeGraphic>(std::move(built));
    }
    return m_graphic;
}

} // namespace render
