#include "render/fillpainter.h"

#include "render/scriptbitmap.h"

#include "render/bitmapdecoder.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Extra stops between two records of a linear RGB gradient; Qt interpolates in sRGB between them.
constexpr int linearRgbSteps = 8;
// How far a clipped bitmap's edge pixels are repeated at most; beyond, the fill repeats.
constexpr int maxEdgeExtension = 2048;
// The focal point stays just inside the circle, where Qt's focal gradient stays defined.
constexpr qreal maxFocalPoint = 0.998;

// clang-format off
constexpr struct { GradientSpread spread; QGradient::Spread qt; } spreads[] = {
    {GradientSpread::Pad, QGradient::PadSpread},
    {GradientSpread::Reflect, QGradient::ReflectSpread},
    {GradientSpread::Repeat, QGradient::RepeatSpread},
};
constexpr struct { Cap cap; Qt::PenCapStyle qt; } caps[] = {
    {Cap::Round, Qt::RoundCap}, {Cap::None, Qt::FlatCap}, {Cap::Square, Qt::SquareCap},
};
constexpr struct { Join join; Qt::PenJoinStyle qt; } joins[] = {
    {Join::Round, Qt::RoundJoin}, {Join::Bevel, Qt::BevelJoin}, {Join::Miter, Qt::MiterJoin},
};
// clang-format on

QGradient::Spread qtSpread(GradientSpread spread)
{
    return std::find_if(std::begin(spreads), std::end(spreads), [&](const auto &row) { return row.spread == spread; })
        ->qt;
}

Qt::PenCapStyle qtCap(Cap cap)
{
    return std::find_if(std::begin(caps), std::end(caps), [&](const auto &row) { return row.cap == cap; })->qt;
}

Qt::PenJoinStyle qtJoin(Join join)
{
    return std::find_if(std::begin(joins), std::end(joins), [&](const auto &row) { return row.join == join; })->qt;
}

qreal toLinear(qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
qreal toSrgb(qreal c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

QColor mixLinear(const QColor &a, const QColor &b, qreal t)
{
    const auto mix = [t](qreal x, qreal y) { return toSrgb(toLinear(x) + (toLinear(y) - toLinear(x)) * t); };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

bool nearInteger(qreal v) { return std::abs(v - std::round(v)) < 1e-3; }

// True when the transform puts source pixels exactly on output pixels: no resampling happens.
bool pixelAligned(const QTransform &t)
{
    return std::abs(t.m11() - 1) < 1e-6 && std::abs(t.m22() - 1) < 1e-6 && std::abs(t.m12()) < 1e-9 &&
           std::abs(t.m21()) < 1e-9 && nearInteger(t.dx()) && nearInteger(t.dy());
}

bool onPixelBoundaries(const QPainterPath &path, const QTransform &t)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF p = t.map(QPointF(path.elementAt(i)));
        if (!nearInteger(p.x()) || !nearInteger(p.y()))
            return false;
    }
    return true;
}

} // namespace

QGradientStops gradientStops(const Fill &fill, const ColorTransform &colors)
{
    std::vector<GradientStop> sorted = fill.stops;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GradientStop &a, const GradientStop &b) { return a.position < b.position; });
    for (GradientStop &stop : sorted)
        stop.color = colors.apply(stop.color);
    QGradientStops stops;
    const auto append = [&stops](qreal position, const QColor &color) {
        // Qt keeps one colour per position; a step between two records at one ratio moves up a hair.
        if (!stops.isEmpty() && position <= stops.last().first)
            position = std::nextafter(stops.last().first, 2.0);
        stops.append({std::min<qreal>(position, 1), color});
    };
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && fill.interpolation == GradientInterpolation::LinearRgb) {
            const GradientStop &from = sorted[i - 1];
            for (int step = 1; step < linearRgbSteps; ++step) {
                const qreal t = qreal(step) / linearRgbSteps;
                append(from.position + (sorted[i].position - from.position) * t,
                       mixLinear(from.color, sorted[i].color, t));
            }
        }
        append(sorted[i].position, sorted[i].color);
    }
    return stops;
}

FillPainter::FillPainter(QPainter &painter, BitmapStore &bitmaps, const ColorTransform &colors, Quality quality,
                         qreal stagePixelsPerTwip)
    : m_painter(painter), m_bitmaps(bitmaps), m_colors(colors), m_quality(quality),
      m_stagePixelsPerTwip(stagePixelsPerTwip)
{
    m_painter.setRenderHint(QPainter::Antialiasing, quality != Quality::Low);
    setSmoothing(false);
}

void FillPainter::setSmoothing(bool smooth)
{
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth && m_quality == Quality::High);
}

std::optional<QBrush> FillPainter::brush(const Fill &fill, const QRectF &area)
{
    switch (fill.kind) {
    case FillKind::Solid:
        return QBrush(m_colors.apply(fill.color));
    case FillKind::LinearGradient:
    case FillKind::RadialGradient:
    case FillKind::FocalGradient:
        return gradientBrush(fill);
    case FillKind::Bitmap:
        return bitmapBrush(fill, area);
    }
    return std::nullopt;
}

std::optional<QBrush> FillPainter::gradientBrush(const Fill &fill) const
{
    if (fill.stops.empty() || !fill.matrix.isInvertible())
        return std::nullopt;
    const QGradientStops stops = gradientStops(fill, m_colors);
    if (stops.size() == 1)
        return QBrush(stops.first().second);
    QGradient gradient;
    switch (fill.kind) {
    case FillKind::LinearGradient:
        gradient = QLinearGradient(-gradientHalfSize, 0, gradientHalfSize, 0);
        break;
    case FillKind::RadialGradient:
        gradient = QRadialGradient(0, 0, gradientHalfSize);
        break;
    default: {
        const qreal focal = std::clamp(fill.focalPoint, -maxFocalPoint, maxFocalPoint);
        gradient = QRadialGradient(QPointF(0, 0), gradientHalfSize, QPointF(focal * gradientHalfSize, 0));
        break;
    }
    }
    gradient.setSpread(qtSpread(fill.spread));
    // Flash blends the colour and the alpha of translucent stops each on its own, not premultiplied.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    gradient.setStops(stops);
    QBrush brush(gradient);
    brush.setTransform(fill.matrix);
    return brush;
}

QImage FillPainter::bitmapOf(const Fill &fill)
{
    if (!fill.scriptBitmap)
        return m_bitmaps.transformed(fill.bitmapId, m_colors);
    const QImage pixels = fill.scriptBitmap->drawable();
    return m_colors.isIdentity() ? pixels : m_colors.apply(pixels);
}

std::optional<QBrush> FillPainter::bitmapBrush(const Fill &fill, const QRectF &area)
{
    if (!fill.matrix.isInvertible())
        return std::nullopt;
    QImage image = bitmapOf(fill);
    if (image.isNull())
        return std::nullopt;
    QTransform matrix = fill.matrix;
    if (!fill.repeat) {
        // A clipped bitmap repeats its edge pixels outwards. Where the fill stays inside the bitmap
        // and no resampling reaches across its edges, the bitmap itself does; otherwise an
        // edge-extended copy stands in for it.
        const QRectF inBitmap = fill.matrix.inverted().mapRect(area);
        const bool resampled =
            m_quality == Quality::High && fill.smooth && !pixelAligned(fill.matrix * m_painter.transform());
        const auto beyond = [](qreal v) { return std::clamp(int(std::ceil(v - 1e-3)), 0, maxEdgeExtension); };
        QMargins margins(beyond(-inBitmap.left()), beyond(-inBitmap.top()), beyond(inBitmap.right() - image.width()),
                         beyond(inBitmap.bottom() - image.height()));
        if (resampled)
            margins += QMargins(1, 1, 1, 1);
        const qint64 extendedWidth = qint64(image.width()) + margins.left() + margins.right();
        const qint64 extendedHeight = qint64(image.height()) + margins.top() + margins.bottom();
        // Past the size of the largest bitmap, the fill repeats instead.
        if (!margins.isNull() && extendedWidth * extendedHeight <= maxBitmapPixels) {
            image =
                fill.scriptBitmap ? extendEdges(image, margins) : m_bitmaps.extended(fill.bitmapId, m_colors, margins);
            matrix = QTransform::fromTranslate(-margins.left(), -margins.top()) * fill.matrix;
        }
    }
    QBrush brush(image);
    brush.setTransform(matrix);
    return brush;
}

// A bitmap filling an axis-aligned rectangle inside it is an image drawn into that rectangle:
// QPainter's image drawing is much faster than a textured path and keeps clipped edges where they
// are. Drawn without anti-aliasing, the rectangle's sides snap to whole pixels, so neighbouring
// tiles meet without a seam.
bool FillPainter::drawBitmapRectangle(const Fill &fill, const QRectF &rectangle)
{
    const QTransform &m = fill.matrix;
    const QTransform device = m * m_painter.transform();
    if (m.m12() != 0 || m.m21() != 0 || m.m11() <= 0 || m.m22() <= 0 || device.m12() != 0 || device.m21() != 0 ||
        device.m11() <= 0 || device.m22() <= 0)
        return false;
    const QImage image = bitmapOf(fill);
    if (image.isNull())
        return true;
    const QRectF source = m.inverted().mapRect(rectangle);
    constexpr qreal slack = 1e-6;
    if (source.left() < -slack || source.top() < -slack || source.right() > image.width() + slack ||
        source.bottom() > image.height() + slack)
        return false;
    // Drawn without anti-aliasing, a pixel belongs to the rectangles that contain its centre, and Qt
    // leaves a pixel whose centre lies exactly on a side out of both rectangles. The side two tiles
    // share arrives from two placements a rounding error apart, so on a pixel centre it moves just
    // before it, the same way for both tiles. Smoothed images are left where they are: Qt samples
    // them differently under different clips once the rectangle moves.
    const bool smoothed = fill.smooth && m_quality == Quality::High;
    const auto offCentre = [smoothed](qreal v) {
        const qreal centre = std::floor(v) + 0.5;
        return !smoothed && std::abs(v - centre) < 1e-3 ? centre - 2e-3 : v;
    };
    const QRectF inDevice = m_painter.transform().mapRect(rectangle);
    const QRectF target = m_painter.transform().inverted().mapRect(
        QRectF(QPointF(offCentre(inDevice.left()), offCentre(inDevice.top())),
               QPointF(offCentre(inDevice.right()), offCentre(inDevice.bottom()))));
    setSmoothing(fill.smooth);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.drawImage(target, image, source.intersected(QRectF(image.rect())));
    m_painter.setRenderHint(QPainter::Antialiasing, m_quality != Quality::Low);
    return true;
}

void FillPainter::fill(const Fill &fill, const StyledPath &path)
{
    if (fill.kind == FillKind::Bitmap && path.rectangle && drawBitmapRectangle(fill, *path.rectangle))
        return;
    const std::optional<QBrush> brush = this->brush(fill, path.path.controlPointRect());
    if (!brush)
        return;
    setSmoothing(fill.kind == FillKind::Bitmap && fill.smooth);
    m_painter.fillPath(path.path, *brush);
    if (!path.sharedEdges.isEmpty())
        coverSharedEdges(*brush, path.sharedEdges);
}

// Two regions that meet along an edge each cover part of the pixels on it; anti-aliased one after
// the other, the background shows through between them. The region drawn first is widened across
// the edge by a pixel, so the one drawn next blends over it alone. Edges on pixel boundaries need
// nothing.
void FillPainter::coverSharedEdges(const QBrush &brush, const QPainterPath &edges)
{
    if (m_quality == Quality::Low || onPixelBoundaries(edges, m_painter.transform()))
        return;
    QPen pen(brush, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    m_painter.strokePath(edges, pen);
}

void FillPainter::fillSolid(const QColor &color, const QPainterPath &path)
{
    m_painter.fillPath(path, m_colors.apply(color));
}

void FillPainter::stroke(const Stroke &stroke, const QPainterPath &path)
{
    std::optional<QBrush> brush = stroke.fill ? this->brush(*stroke.fill, path.controlPointRect())
                                              : std::optional<QBrush>(QBrush(m_colors.apply(stroke.color)));
    if (!brush)
        return;
    setSmoothing(stroke.fill && stroke.fill->kind == FillKind::Bitmap && stroke.fill->smooth);
    const QTransform t = m_painter.transform();
    const qreal scaleX = std::hypot(t.m11(), t.m12());
    const qreal scaleY = std::hypot(t.m21(), t.m22());
    QPen pen(*brush, 0, Qt::SolidLine, qtCap(stroke.cap), qtJoin(stroke.join));
    pen.setMiterLimit(stroke.miterLimit);
    // Flash never draws a stroke thinner than one output pixel.
    if (stroke.scaleX && stroke.scaleY) {
        if (stroke.width * (scaleX + scaleY) / 2 >= 1) {
            pen.setWidthF(stroke.width);
        } else {
            pen.setWidthF(1);
            pen.setCosmetic(true);
        }
    } else {
        const qreal factor = stroke.scaleX ? scaleX : stroke.scaleY ? scaleY : m_stagePixelsPerTwip;
        pen.setWidthF(std::max<qreal>(1, stroke.width * factor));
        pen.setCosmetic(true);
    }
    // Unsmoothed, a pixel whose centre lies on a stroke's edge is Flash's on the left and top sides
    // and Qt's on the right and bottom: moved a little up and left, the stroke covers Flash's pixels.
    if (m_quality == Quality::Low)
        m_painter.setTransform(t * QTransform::fromTranslate(-1.0 / 256, -1.0 / 256));
    m_painter.strokePath(path, pen);
    m_painter.setTransform(t);
}

} // namespace render
