#pragma once

#include "render/characterlibrary.h"
#include "render/colortransform.h"
#include "render/fillpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace render {

// Draws the library's characters. `world` maps the character's twips to the painter's device
// pixels (the object's matrices and the stage-to-output matrix composed); it replaces whatever
// transform the painter had. The painter's clip is kept: characters outside it are skipped.
class Painter final
{
public:
    explicit Painter(CharacterLibrary &library) : m_library(library) {}
    Q_DISABLE_COPY_MOVE(Painter)

    void setQuality(Quality quality) { m_quality = quality; }
    Quality quality() const { return m_quality; }
    // Output pixels per stage twip (1/20 at 1:1): the scale non-scaling strokes are drawn at.
    void setStagePixelsPerTwip(qreal scale) { m_stagePixelsPerTwip = scale; }

    void draw(QPainter &painter, quint16 id, const QTransform &world, const ColorTransform &colors = {},
              quint16 ratio = 0);

    // A shape of no character, as a script's drawing is.
    void drawShape(QPainter &painter, const ShapeGraphic &shape, const QTransform &world,
                   const ColorTransform &colors = {});

    // Where a draw of the character can touch, in device pixels: for dirty rectangles.
    QRectF deviceBounds(quint16 id, const QTransform &world, quint16 ratio = 0);

    // What Qt's fill of the character with `world` costs, in device pixels of edge length, an edge
    // counting as `pixelsPerEdge` more; glyphs and bitmaps count as nothing.
    static constexpr qreal pixelsPerEdge = 40;
    qreal fillCost(quint16 id, const QTransform &world, quint16 ratio = 0);
    static qreal fillCost(const ShapeGraphic &shape, const QTransform &world);

    // The union of the character's filled areas in device pixels, to clip the objects it masks.
    QPainterPath clipPath(quint16 id, const QTransform &world, quint16 ratio = 0);
    static QPainterPath clipPath(const ShapeGraphic &shape, const QTransform &world);

private:
    static void paintLayers(FillPainter &fills, const ShapeGraphic &shape);

    CharacterLibrary &m_library;
    Quality m_quality = Quality::High;
    qreal m_stagePixelsPerTwip = 1.0 / 20;
};

} // namespace render
