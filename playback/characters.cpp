/*
 * Stands between playback and the drawing layer for one movie's characters. Definition tags go
 * into the library through define, and the painter, which refers to that library, answers all
 * questions of drawing, bounds and clipping by character id. Because one painter serves every
 * call, each draw first sets the quality and the stage scale it needs.
 */
#include "playback/characters.h"

#include "render/characterlibrary.h"
#include "render/characterloader.h"
#include "render/painter.h"

namespace playback {

// The painter keeps to the library it is given here, so m_library must stay declared before
// m_painter: it is then built first and destroyed last.
Characters::Characters()
    : m_library(std::make_unique<render::CharacterLibrary>()), m_painter(std::make_unique<render::Painter>(*m_library))
{
}

// Defined here because the header only declares the library and painter types, and unique_ptr
// needs them complete to delete them.
Characters::~Characters() = default;

QString Characters::define(const swf::Tag &tag, std::optional<quint16> &id)
{
    switch (render::loadCharacter(*m_library, tag)) {
    case render::LoadResult::Added:
        break;
    case render::LoadResult::NotDrawable:
        return QStringLiteral("not a character definition");
    case render::LoadResult::Damaged:
        return QStringLiteral("damaged record");
    }
    // Every character definition starts with its id; the JPEG tables are shared by the bitmaps.
    if (tag.code != swf::TagCode::JpegTables && tag.body.size() >= 2)
        id = quint16(quint8(tag.body[0]) | quint8(tag.body[1]) << 8);
    return {};
}

QRectF Characters::deviceBounds(quint16 id, const QTransform &world, quint16 ratio) const
{
    return m_painter->deviceBounds(id, world, ratio);
}

QRectF Characters::bounds(quint16 id, quint16 ratio) const { return m_library->declaredBounds(id, ratio); }

// Looks only at shapes and stops at the first bitmap that is in the library yet yields no image. A
// fill whose bitmap id was never defined is not reported.
QString Characters::damagedBitmap(quint16 id) const
{
    const render::ShapeGraphic *shape = m_library->shape(id);
    if (!shape)
        return {};
    for (const render::ShapeLayer &layer : shape->layers) {
        for (const render::Fill &fill : layer.fills) {
            if (fill.kind == render::FillKind::Bitmap && m_library->bitmaps().contains(fill.bitmapId) &&
                m_library->bitmaps().image(fill.bitmapId).isNull())
                return QStringLiteral("bitmap %1 cannot be decoded").arg(fill.bitmapId);
        }
    }
    return {};
}

QString Characters::draw(QPainter &painter, quint16 id, const QTransform &world, const render::ColorTransform &colors,
                         quint16 ratio, render::Quality quality, qreal stagePixelsPerTwip) const
{
    QString failure;
    // The id is marked before the check, so a damaged bitmap is reported by the first draw alone
    // and not again on each frame. The character is drawn either way.
    if (!m_checked.contains(id)) {
        m_checked.insert(id);
        failure = damagedBitmap(id);
    }
    m_painter->setQuality(quality);
    m_painter->setStagePixelsPerTwip(stagePixelsPerTwip);
    m_painter->draw(painter, id, world, colors, ratio);
    return failure;
}

void Characters::drawShape(QPainter &painter, const render::ShapeGraphic &shape, const QTransform &world,
                           const render::ColorTransform &colors, render::Quality quality,
                           qreal stagePixelsPerTwip) const
{
    m_painter->setQuality(quality);
    m_painter->setStagePixelsPerTwip(stagePixelsPerTwip);
    m_painter->drawShape(painter, shape, world, colors);
}

QImage Characters::bitmap(quint16 id) const
{
    // Ids of other kinds are turned away before the bitmap store is asked.
    if (m_library->kind(id) != render::CharacterKind::Bitmap)
        return {};
    return m_library->bitmaps().image(id);
}

qreal Characters::fillCost(quint16 id, const QTransform &world, quint16 ratio) const
{
    return m_painter->fillCost(id, world, ratio);
}

QPainterPath Characters::clipPath(quint16 id, const QTransform &world, quint16 ratio) const
{
    return m_painter->clipPath(id, world, ratio);
}

} // namespace playback
