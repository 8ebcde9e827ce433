#pragma once

#include "swf/movie.h"
#include "swf/shape.h"

#include <QSize>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace playback {

// What a movie asks of the engine at load and on its first frames, counted while it is classified.
// The engine runs in the launcher's process, on its window thread: a movie past any bound is left to
// Ruffle, which plays it in a process of its own.
class LoadBudget final
{
public:
    // Flash played no more frames in one timeline; sprites may not multiply them past the movie's bound.
    static constexpr int maxFramesPerTimeline = 16000;
    static constexpr qint64 maxFramesPerMovie = 64000;
    // Decoded bitmaps stay decoded: screen recordings of many tiles hold up to 470 MB of them. Twelve
    // bitmaps of the largest size Flash decodes are past it.
    static constexpr qint64 maxBitmapBytes = qint64(768) << 20;
    // Joining a shape's edges into contours grows faster than its edges: 30 000 take about 0.15 s.
    static constexpr qint64 maxEdgesPerShape = 30000;
    static constexpr qint64 maxEdgesPerMovie = 300000;
    // Filling costs each edge the rows and the columns it spans: a shape's edges may span the stage's
    // height this many times, about half a second of filling in a 1024 x 768 picture, and its width
    // as many, a fifth of a second.
    static constexpr qint64 maxStageHeightsPerShape = 2000;
    static constexpr qint64 maxStageWidthsPerShape = 2000;

    void setStageSize(qint64 widthTwips, qint64 heightTwips)
    {
        m_stageWidth = std::max<qint64>(widthTwips, 1);
        m_stageHeight = std::max<qint64>(heightTwips, 1);
    }
    void countTimeline(const std::vector<swf::Tag> &tags);
    void countShape(const swf::Shape &shape);
    // Sizes that cannot be read count as nothing: the decoder refuses those bitmaps anyway.
    void countBitmap(QSize size);

    // One line per bound passed.
    QStringList excesses() const;

private:
    int m_mostFrames = 0;
    qint64 m_frames = 0;
    qint64 m_bitmapBytes = 0;
    qint64 m_mostShapeEdges = 0;
    qint64 m_edges = 0;
    qint64 m_stageWidth = 1;
    qint64 m_stageHeight = 1;
    qint64 m_mostStageWidths = 0;
    qint64 m_mostStageHeights = 0;
};

} // namespace playback
