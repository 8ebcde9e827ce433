/*
 * Paints caption text and its rule; the rectangle paintText returns is what paintRule expects as
 * `textLine`.
 */
#include "widgets/captionpainter.h"

#include <QLinearGradient>
#include <QPainter>

namespace captionpainter {

QRect paintText(QPainter &painter, const QRect &area, int flags, const QString &text,
                const colours::CaptionColours &colours)
{
    const QRect line = painter.fontMetrics().boundingRect(area, flags, text);
    // The gradient spans the measured line, not the area, so its full range falls on the text.
    QLinearGradient fill(line.topLeft(), line.bottomLeft());
    fill.setColorAt(0, QColor(colours.text.from));
    fill.setColorAt(1, QColor(colours.text.to));
    painter.setPen(QPen(QBrush(fill), 1));
    painter.drawText(area, flags, text);
    return line;
}

void paintRule(QPainter &painter, const QRect &textLine, int left, int right, const colours::CaptionColours &colours)
{
    // QRect::bottom() is the last row inside: with 17, row 18 stays clear and the rule is row 19.
    painter.fillRect(left, textLine.bottom() + 2, right - left + 1, 1, QColor(colours.rule));
}

} // namespace captionpainter
