#pragma once

#include "swf/movie.h"
#include "swf/shape.h"

#include <QSize>
#include <QStringList>

#include <vector>

namespace playback {

// What a movie asks of the engine at load and on its first frames, counted while it is classified.
// The engine runs in the launcher's process, on its window thread: a movie past any bound is left to
// Ruffle, which plays it in a process of its own.
class LoadBudget final
{
public:
    // Flash played no more frames in one timeline.
    static constexpr int maxFramesPerTimeline = 16000;
    // Four bitmaps of the largest size Flash decodes; the course's recordings need a few megabytes.
    static constexpr qint64 maxBitmapBytes = qint64(256) << 20;
    // Joining a shape's edges into contours grows faster than its edges: 30 000 take about 0.15 s.
    static constexpr qint64 maxEdgesPerShape = 30000;
    static constexpr qint64 maxEdgesPerMovie = 300000;

    void countTimeline(const std::vector<swf::Tag> &tags);
    void countShape(const swf::Shape &shape);
    // Sizes that cannot be read count as nothing: the decoder refuses those bitmaps anyway.
    void countBitmap(QSize size);

    // One line per bound passed.
    QStringList excesses() const;

private:
    int m_mostFrames = 0;
    qint64 m_bitmapBytes = 0;
    qint64 m_mostShapeEdges = 0;
    qint64 m_edges = 0;
};

} // namespace playback
