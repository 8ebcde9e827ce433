#include "playback/edittext.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>

namespace playback {

namespace {

QFont fontFor(const EditTextData &data)
{
    QFont font;
    const QString &name = data.fontName;
    if (name == QLatin1String("_serif")) {
        font.setStyleHint(QFont::Serif);
        font.setFamily(QStringLiteral("Serif"));
    } else if (name == QLatin1String("_typewriter")) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFamily(QStringLiteral("Monospace"));
    } else if (name.isEmpty() || name == QLatin1String("_sans")) {
        font.setStyleHint(QFont::SansSerif);
        font.setFamily(QStringLiteral("Sans Serif"));
    } else {
        font.setFamily(name);
    }
    font.setBold(data.bold);
    font.setItalic(data.italic);
    // Twips: the painter's transform scales them to the output.
    font.setPixelSize(std::max(1, int(data.field.height.value_or(240))));
    return font;
}

} // namespace

QString plainTextOfHtml(const QString &html)
{
    QString text = html;
    static const QRegularExpression breaks(QStringLiteral("<\\s*(br|/p)\\s*/?\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    text.replace(breaks, QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    // clang-format off
    static const std::pair<const char *, const char *> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\u00a0"}, {"&amp;", "&"},
    };
    // clang-format on
    for (const auto &[entity, character] : entities)
        text.replace(QLatin1String(entity), QString::fromUtf8(character));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void drawEditText(QPainter &painter, const EditTextData &data, const QString &text, const QTransform &world,
                  const render::ColorTransform &colors)
{
    const swf::DefineEditText &field = data.field;
    const QRectF box(field.bounds.xMin, field.bounds.yMin, field.bounds.width(), field.bounds.height());
    painter.save();
    painter.setTransform(world, true);
    if (data.background)
        painter.fillRect(box, colors.apply(QColor::fromRgb(data.backgroundColor)));
    if (field.border) {
        // A pixel's line along each side from the box's corner, as Flash draws it: the four meet at
        // every corner but the bottom right one.
        constexpr qreal line = 20;
        const QColor color = colors.apply(QColor::fromRgb(data.borderColor));
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), line), color);
        painter.fillRect(QRectF(box.left(), box.bottom(), box.width(), line), color);
        painter.fillRect(QRectF(box.left(), box.top(), line, box.height()), color);
        painter.fillRect(QRectF(box.right(), box.top(), line, box.height()), color);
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
    const QString shown = field.password ? QString(text.size(), QLatin1Char('*')) : text;
    painter.drawText(inner, flags, field.multiline ? shown : QString(shown).replace(QLatin1Char('\n'), u' '));
    painter.restore();
}

} // namespace playback
