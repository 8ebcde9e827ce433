#pragma once

#include "render/contourjoiner.h"
#include "render/styles.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <map>
#include <optional>
#include <vector>

namespace render {

struct StyledPath
{
    std::size_t style = 0; // index into the layer's fills or strokes
    QPainterPath path;
    // Fills only: the edges this fill shares with a fill drawn after it, so the painter can
    // cover the anti-aliased seam between two regions that meet.
    QPainterPath sharedEdges;
    // Fills only: set when the region is one axis-aligned rectangle, which bitmaps draw faster.
    std::optional<QRectF> rectangle;
};

// A run of the shape drawn with one style table: its fills in style order, then its strokes.
struct ShapeLayer
{
    std::vector<Fill> fills;
    std::vector<Stroke> strokes;
    std::vector<StyledPath> fillPaths;
    std::vector<StyledPath> strokePaths;
};

// A shape turned into paths in twips, ready to paint.
struct ShapeGraphic
{
    std::vector<ShapeLayer> layers;
    QRectF bounds; // fills and strokes, in twips
    // Every edge's run across and down summed, in twips, and the edges' count: what Qt's fill of the
    // shape costs grows with both.
    QSizeF edgeRun;
    qint64 edgeCount = 0;

    bool isEmpty() const { return layers.empty(); }
};

// Turns the edge records of a shape into a ShapeGraphic. Styles are numbered from 1 as in the
// records (0 is none); a number beyond the current table means none as well. Every edge goes to
// its fill1 style as it is and to its fill0 style reversed, so each style's region lies on the right
// of its edges; the edges are joined into closed contours when the layer ends.
class ShapeBuilder final
{
public:
    explicit ShapeBuilder(Qt::FillRule fillRule = Qt::OddEvenFill) : m_fillRule(fillRule) {}

    // Starts a new layer with its own style table; the styles in use are reset to none.
    void beginLayer(std::vector<Fill> fills, std::vector<Stroke> strokes);
    void moveTo(QPoint point);
    void setFill0(int style);
    void setFill1(int style);
    void setLine(int style);
    void lineTo(QPoint to);
    void curveTo(QPoint control, QPoint to);
    QPoint position() const { return m_position; }

    ShapeGraphic finish();

private:
    void addEdge(const ShapeEdge &edge);
    void flushStroke();
    void endLayer();
    int checked(int style, std::size_t count) const;

    Qt::FillRule m_fillRule = Qt::OddEvenFill;
    ShapeGraphic m_graphic;
    ShapeLayer m_layer;
    std::vector<ContourJoiner> m_contours;
    std::vector<QPainterPath> m_strokePaths;
    std::map<std::size_t, QPainterPath> m_sharedEdges;
    std::vector<ShapeEdge> m_strokeChain;
    QPoint m_position;
    int m_fill0 = 0;
    int m_fill1 = 0;
    int m_line = 0;
};

} // namespace render
