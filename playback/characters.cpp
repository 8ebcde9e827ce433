#include "playback/characters.h"

#include "render/characterlibrary.h"
#include "render/painter.h"
#include "swf/records.h"

namespace playback {

namespace {

template <typename Record> QString added(const swf::Result<Record> &record, quint16 &id, auto add)
{
    if (!record)
        return QStringLiteral("%1 %2").arg(swf::errorCodeName(record.error().code), record.error().detail);
    id = record->id;
    add(*record);
    return {};
}

} // namespace

Characters::Characters()
    : m_library(std::make_unique<render::CharacterLibrary>()), m_painter(std::make_unique<render::Painter>(*m_library))
{
}

Characters::~Characters() = default;

QString Characters::define(const swf::Tag &tag, quint16 &id)
{
    render::CharacterLibrary &library = *m_library;
    using swf::TagCode;
    switch (tag.code) {
    case TagCode::DefineShape:
    case TagCode::DefineShape2:
    case TagCode::DefineShape3:
    case TagCode::DefineShape4:
        return added(swf::decodeDefineShape(tag), id, [&](const auto &r) { library.addShape(r); });
    case TagCode::DefineMorphShape:
    case TagCode::DefineMorphShape2:
        return added(swf::decodeDefineMorphShape(tag), id, [&](const auto &r) { library.addMorphShape(r); });
    case TagCode::DefineFont:
    case TagCode::DefineFont2:
    case TagCode::DefineFont3:
        return added(swf::decodeDefineFont(tag), id, [&](const auto &r) { library.addFont(r); });
    case TagCode::DefineText:
    case TagCode::DefineText2:
        return added(swf::decodeDefineText(tag), id, [&](const auto &r) { library.addText(r); });
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2:
        return added(swf::decodeDefineBitsLossless(tag), id, [&](const auto &r) { library.addBitmap(r); });
    case TagCode::DefineBits:
    case TagCode::DefineBitsJpeg2:
    case TagCode::DefineBitsJpeg3:
        return added(swf::decodeDefineBitsJpeg(tag), id, [&](const auto &r) { library.addBitmap(r); });
    case TagCode::JpegTables: {
        const auto tables = swf::decodeJpegTables(tag);
        if (!tables)
            return QStringLiteral("%1 %2").arg(swf::errorCodeName(tables.error().code), tables.error().detail);
        library.setJpegTables(*tables);
        return {};
    }
    default:
        return QStringLiteral("not a character definition");
    }
}

QRectF Characters::bounds(quint16 id, quint16 ratio) const { return m_library->bounds(id, ratio); }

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
    if (!m_checked.contains(id)) {
        m_checked.insert(id);
        failure = damagedBitmap(id);
    }
    m_painter->setQuality(quality);
    m_painter->setStagePixelsPerTwip(stagePixelsPerTwip);
    m_painter->draw(painter, id, world, colors, ratio);
    return failure;
}

QPainterPath Characters::clipPath(quint16 id, const QTransform &world, quint16 ratio) const
{
    return m_painter->clipPath(id, world, ratio);
}

} // namespace playback
