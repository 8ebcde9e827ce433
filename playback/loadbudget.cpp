/*
 * Adds up what a movie's timelines, shapes and bitmaps would cost and reports the bounds that are
 * passed. The count methods may be called in any order, and excesses() only reads their totals and
 * maxima. The stage size has to be set before shapes are counted, because countShape() divides by
 * it at once.
 */
#include "playback/loadbudget.h"

#include <algorithm>

namespace playback {

void LoadBudget::countTimeline(const std::vector<swf::Tag> &tags)
{
    const auto frames =
        std::count_if(tags.begin(), tags.end(), [](const swf::Tag &tag) { return tag.is(swf::TagCode::ShowFrame); });
    // Capped before the cast, so that a huge count cannot wrap to a negative int.
    m_mostFrames = std::max(m_mostFrames, int(std::min<qsizetype>(frames, INT_MAX)));
    m_frames += frames;
}

void LoadBudget::countShape(const swf::Shape &shape)
{
    qint64 edges = 0;
    // Twips spanned, a curve's by its control and anchor.
    qint64 columns = 0;
    qint64 rows = 0;
    for (const swf::ShapeRecord &record : shape.records) {
        if (const auto *line = std::get_if<swf::StraightEdge>(&record)) {
            ++edges;
            // Absolute values keep opposite edges from cancelling: 5000 twips right and 5000 back
            // make 10000.
            columns += qAbs(qint64(line->dx));
            rows += qAbs(qint64(line->dy));
        } else if (const auto *curve = std::get_if<swf::CurvedEdge>(&record)) {
            ++edges;
            // A curve lies within the triangle of its control and anchor points, so the two legs
            // together are an upper bound for its span.
            columns += qAbs(qint64(curve->controlDx)) + qAbs(qint64(curve->anchorDx));
            rows += qAbs(qint64(curve->controlDy)) + qAbs(qint64(curve->anchorDy));
        }
    }
    m_mostShapeEdges = std::max(m_mostShapeEdges, edges);
    // Rounded down to whole stages: 25000 columns on a stage 11000 twips wide count as 2.
    m_mostStageWidths = std::max(m_mostStageWidths, columns / m_stageWidth);
    m_mostStageHeights = std::max(m_mostStageHeights, rows / m_stageHeight);
    m_edges += edges;
}

void LoadBudget::countBitmap(QSize size)
{
    // Four bytes a pixel, so 100 x 50 adds 20000. Widening the first factor makes the whole
    // product 64-bit.
    if (size.isValid())
        m_bitmapBytes += qint64(size.width()) * size.height() * 4;
}

QStringList LoadBudget::excesses() const
{
    QStringList lines;
    // A value equal to its bound still passes, here and below; an empty list means that no bound
    // was exceeded.
    if (m_mostFrames > maxFramesPerTimeline)
        lines << QStringLiteral("a timeline of %1 frames (at most %2)").arg(m_mostFrames).arg(maxFramesPerTimeline);
    if (m_frames > maxFramesPerMovie)
        lines << QStringLiteral("timelines of %1 frames in all (at most %2)").arg(m_frames).arg(maxFramesPerMovie);
    if (m_bitmapBytes > maxBitmapBytes)
        lines << QStringLiteral("bitmaps of %1 MB decoded (at most %2)")
                     .arg(m_bitmapBytes >> 20)
                     .arg(maxBitmapBytes >> 20);
    if (m_mostShapeEdges > maxEdgesPerShape)
        lines << QStringLiteral("a shape of %1 edges (at most %2)").arg(m_mostShapeEdges).arg(maxEdgesPerShape);
    if (m_mostStageHeights > maxStageHeightsPerShape)
        lines << QStringLiteral("a shape whose edges span the stage %1 times (at most %2)")
                     .arg(m_mostStageHeights)
                     .arg(maxStageHeightsPerShape);
    if (m_mostStageWidths > maxStageWidthsPerShape)
        lines << QStringLiteral("a shape whose edges run across the stage %1 times (at most %2)")
                     .arg(m_mostStageWidths)
                     .arg(maxStageWidthsPerShape);
    if (m_edges > maxEdgesPerMovie)
        lines << QStringLiteral("shapes of %1 edges in all (at most %2)").arg(m_edges).arg(maxEdgesPerMovie);
    return lines;
}

} // namespace playback
