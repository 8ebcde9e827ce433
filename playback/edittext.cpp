#include "playback/edittext.h"

#include "playback/fontmetrics.h"

#include <QFont>
#include <QPainter>

namespace playback {

namespace {

QFont fontFor(const EditTextData &data)
{
    QFont font = deviceFont(data.fontName, data.bold, data.italic);
    // Twips: the painter's transform scales them to the output.
    font.setPixelSize(std::max(1, int(data.field.height.value_or(240))));
    return font;
}

} // namespace

void drawEditText(QPainter &painter, const EditTextData &data, const QString &text, const QTransform &world,
                  const render::ColorTransform &colors)
{
    const swf::DefineEditText &field = data.field;
    const QRectF box(field.bounds.xMin, field.bounds.yMin, field.bounds.width(), field.bounds.height());
    painter.save();
    painter.setTransform(world, true);
    if (field.border || data.background) {
        painter.setPen(field.border ? QPen(colors.apply(QColor::fromRgb(data.borderColor)), 20) : QPen(Qt::NoPen));
        painter.setBrush(data.background ? QBrush(colors.apply(QColor::fromRgb(data.backgroundColor))) : QBrush());
        painter.drawRect(box);
    }
    const swf::Rgba rgba = field.color.value_or(swf::Rgba{0, 0, 0, 255});
    painter.setPen(colors.apply(QColor(rgba.r, rgba.g, rgba.b, rgba.a)));
    painter.setFont(fontFor(data));
    int flags = Qt::AlignTop;
    switch (field.align.value_or(swf::TextAlign::Left)) {
    case swf::TextAlign::Left:
    case swf::TextAlign::Justify:
        flags |= Qt::AlignLeft;
        break;
    case swf::TextAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case swf::TextAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    }
    if (field.wordWrap)
        flags |= Qt::TextWordWrap;
    // Flash keeps a 2-pixel gutter inside the field.
    const QRectF inner = box.adjusted(40 + field.leftMargin, 40, -40 - field.rightMargin, -40);
    painter.setClipRect(box, Qt::IntersectClip);
    QString shown = field.password ? QString(text.size(), QLatin1Char('*')) : text;
    shown.replace(u'\r', u'\n');
    painter.drawText(inner, flags, field.multiline ? shown : QString(shown).replace(QLatin1Char('\n'), u' '));
    painter.restore();
}

} // namespace playback
