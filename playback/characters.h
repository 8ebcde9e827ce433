#pragma once

#include "render/colortransform.h"
#include "render/fillpainter.h"
#include "swf/movie.h"

#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>

class QPainter;

namespace render {
struct ShapeGraphic;
class CharacterLibrary;
class Painter;
} // namespace render

namespace playback {

// The characters of one movie as the drawing layer holds them, with what playback asks of them.
// The drawing layer converts and decodes on first use, hence the mutable state behind const calls;
// the engine runs on one thread.
class Characters final
{
public:
    Characters();
    ~Characters();
    Q_DISABLE_COPY_MOVE(Characters)

    // Takes a definition tag; an empty answer on success, else why the tag could not be used. `id` is
    // the character defined, none for the JPEG tables that bitmaps share.
    QString define(const swf::Tag &tag, std::optional<quint16> &id);

    // Where drawing the character with `world` can touch, in the painter's pixels; empty for
    // characters that draw nothing.
    QRectF deviceBounds(quint16 id, const QTransform &world, quint16 ratio) const;
    // The character's own extent in twips as scripts measure it: a shape's as its definition gives it.
    QRectF bounds(quint16 id, quint16 ratio) const;
    // `world` maps the character's twips to the painter's pixels; `stagePixelsPerTwip` is the stage's
    // scale, which non-scaling strokes keep. Empty on success, else why the character could not be
    // drawn (damaged data found only now).
    QString draw(QPainter &painter, quint16 id, const QTransform &world, const render::ColorTransform &colors,
                 quint16 ratio, render::Quality quality, qreal stagePixelsPerTwip) const;
    QPainterPath clipPath(quint16 id, const QTransform &world, quint16 ratio) const;
    // A script's drawing, which may fill with the movie's bitmaps.
    void drawShape(QPainter &painter, const render::ShapeGraphic &shape, const QTransform &world,
                   const render::ColorTransform &colors, render::Quality quality, qreal stagePixelsPerTwip) const;
    // A bitmap character's pixels, premultiplied; null for other ids or damaged data.
    QImage bitmap(quint16 id) const;
    // What Qt's fill of the character costs, in device pixels of edge length (render::Painter).
    qreal fillCost(quint16 id, const QTransform &world, quint16 ratio) const;

private:
    QString damagedBitmap(quint16 id) const;

    std::unique_ptr<render::CharacterLibrary> m_library;
    std::unique_ptr<render::Painter> m_painter;
    mutable QSet<quint16> m_checked;
};

} // namespace playback
