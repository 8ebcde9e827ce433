/*
 * Joins loose directed edges into closed subpaths of one painter path. The edges are indexed by
 * start point, and from each unused edge a walk follows edges end to start until it is back at its
 * first point. Points must match exactly, since no tolerance is applied.
 */
#include "render/contourjoiner.h"

#include <algorithm>
#include <numeric>

namespace render {

namespace {

bool pointLess(const QPoint &a, const QPoint &b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); }

} // namespace

void appendEdge(QPainterPath &path, const ShapeEdge &edge)
{
    if (edge.curved)
        path.quadTo(edge.control, edge.to);
    else
        path.lineTo(edge.to);
}

QPainterPath ContourJoiner::closedContours(Qt::FillRule rule) const
{
    QPainterPath path;
    path.setFillRule(rule);
    // Edges sorted by start point; a walk takes the first unused edge leaving its current end.
    // Where every point has as many edges leaving as arriving, every walk comes back to its start.
    std::vector<std::size_t> byStart(m_edges.size());
    std::iota(byStart.begin(), byStart.end(), 0);
    // Stable, so edges leaving the same point are taken in the order they were added.
    std::stable_sort(byStart.begin(), byStart.end(),
                     [this](std::size_t a, std::size_t b) { return pointLess(m_edges[a].from, m_edges[b].from); });
    std::vector<bool> used(m_edges.size(), false);

    // Marks the edge it returns as used, so every step of a walk consumes one edge and the walk
    // must end. Gives -1 when nothing unused leaves the point.
    const auto takeLeaving = [&](const QPoint &point) -> std::ptrdiff_t {
        auto it = std::lower_bound(byStart.begin(), byStart.end(), point,
                                   [this](std::size_t i, const QPoint &p) { return pointLess(m_edges[i].from, p); });
        for (; it != byStart.end() && m_edges[*it].from == point; ++it) {
            if (!used[*it]) {
                used[*it] = true;
                return std::ptrdiff_t(*it);
            }
        }
        return -1;
    };

    std::vector<std::size_t> contour;
    for (std::size_t first = 0; first < m_edges.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        contour.assign(1, first);
        const QPoint start = m_edges[first].from;
        QPoint end = m_edges[first].to;
        // An edge that ends where it starts is a contour by itself and skips the loop. The walk
        // stops at its first return to the start, so a figure of eight begun at its crossing gives
        // two contours.
        while (end != start) {
            const std::ptrdiff_t next = takeLeaving(end);
            if (next < 0)
                break;
            contour.push_back(std::size_t(next));
            end = m_edges[std::size_t(next)].to;
        }
        // The edges of a dropped chain stay used and are not offered to later walks.
        if (end != start)
            continue;
        path.moveTo(start);
        for (const std::size_t i : contour)
            appendEdge(path, m_edges[i]);
        path.closeSubpath();
    }
    return path;
}

} // namespace render
