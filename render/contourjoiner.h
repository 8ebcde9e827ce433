#pragma once

#include <QPainterPath>
#include <QPoint>

#include <vector>

namespace render {

// One straight or quadratic edge of a shape, in twips.
struct ShapeEdge
{
    QPoint from;
    QPoint control;
    QPoint to;
    bool curved = false;

    ShapeEdge reversed() const { return {to, control, from, curved}; }
};

// Collects the directed edges of one fill style, in any order, and joins them end to start into
// closed contours. A chain that never returns to where it started encloses nothing and is dropped.
class ContourJoiner final
{
public:
    void add(const ShapeEdge &edge) { m_edges.push_back(edge); }
    bool isEmpty() const { return m_edges.empty(); }
    QPainterPath closedContours(Qt::FillRule rule) const;

private:
    std::vector<ShapeEdge> m_edges;
};

// Appends an edge to a path whose current position is the edge's start.
void appendEdge(QPainterPath &path, const ShapeEdge &edge);

} // namespace render
