#pragma once

#include "render/bitmapstore.h"
#include "render/colortransform.h"
#include "render/shapegraphic.h"
#include "render/styles.h"

#include <QBrush>
#include <QPainter>

#include <optional>

namespace render {

// What the quality setting turns off, as Flash did: low draws without anti-aliasing or bitmap
// smoothing, medium anti-aliases but does not smooth bitmaps, high smooths where the fill asks.
enum class Quality { Low, Medium, High };

// Paints fills and strokes for one draw call: one painter whose transform maps the shape's twips to
// output pixels, one colour transform.
class FillPainter final
{
public:
    FillPainter(QPainter &painter, BitmapStore &bitmaps, const ColorTransform &colors, Quality quality,
                qreal stagePixelsPerTwip);
    Q_DISABLE_COPY_MOVE(FillPainter)

    void fill(const Fill &fill, const StyledPath &path);
    void stroke(const Stroke &stroke, const QPainterPath &path);
    void fillSolid(const QColor &color, const QPainterPath &path);

    // Null when the fill draws nothing (no gradient stops, a missing bitmap, a degenerate matrix).
    std::optional<QBrush> brush(const Fill &fill, const QRectF &area);

private:
    std::optional<QBrush> gradientBrush(const Fill &fill) const;
    std::optional<QBrush> bitmapBrush(const Fill &fill, const QRectF &area);
    // The fill's bitmap in the colour transform; null when it has none.
    QImage bitmapOf(const Fill &fill);
    bool drawBitmapRectangle(const Fill &fill, const QRectF &rectangle);
    void coverSharedEdges(const QBrush &brush, const QPainterPath &edges);
    void setSmoothing(bool smooth);

    QPainter &m_painter;
    BitmapStore &m_bitmaps;
    ColorTransform m_colors;
    Quality m_quality = Quality::High;
    qreal m_stagePixelsPerTwip = 1.0 / 20;
};

// Stops for Qt: colour-transformed, sorted, hard steps kept, linear RGB spread over extra stops.
QGradientStops gradientStops(const Fill &fill, const ColorTransform &colors);

} // namespace render
