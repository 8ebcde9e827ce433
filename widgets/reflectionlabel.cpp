/*
 * Composes the text and its faded mirror into one image and paints from that image until something
 * clears it. A null m_cache is the signal to compose again, so a change that affects the picture
 * has to reset it. compose draws the text into a separate line image first, because the mirror is
 * copied from its pixels.
 */
#include "widgets/reflectionlabel.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int reflectionAxis = -7;
// This must stay above 1, since the fade divides by one less.
constexpr int reflectionRows = 15;
constexpr int reflectionOpacity = 128;
} // namespace

ReflectionLabel::ReflectionLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {}

void ReflectionLabel::setTextColour(const QColor &colour)
{
    m_colour = colour;
    m_cache = QImage();
    update();
}

void ReflectionLabel::changeEvent(QEvent *event)
{
    // QWidget::changeEvent schedules the repaint for a new font, so clearing the image is enough.
    if (event->type() == QEvent::FontChange)
        m_cache = QImage();
    QWidget::changeEvent(event);
}

void ReflectionLabel::resizeEvent(QResizeEvent *) { m_cache = QImage(); }

void ReflectionLabel::paintEvent(QPaintEvent *)
{
    if (m_cache.isNull())
        m_cache = compose();
    QPainter(this).drawImage(0, 0, m_cache);
}

QImage ReflectionLabel::compose() const
{
    const int lineHeight = fontMetrics().height();
    QImage line(width(), lineHeight, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the line's pixels are read.
        QPainter painter(&line);
        painter.setFont(font());
        painter.setPen(m_colour);
        painter.drawText(line.rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_text);
    }

    QImage result(size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const int mirrorTop = lineHeight + reflectionAxis;
    for (int row = 0; row < reflectionRows; ++row) {
        // With a 20-pixel line, row 0 copies line row 19 to 13 at opacity 128, row 7 copies 12 to
        // 20 at 64, and row 14 copies 5 to 27 at 0.
        const int target = mirrorTop + row;
        const int source = lineHeight - 1 - row;
        if (target >= result.height() || source < 0)
            break;
        // Premultiplied pixels fade by scaling every channel alike.
        const int opacity = reflectionOpacity * (reflectionRows - 1 - row) / (reflectionRows - 1);
        const auto *from = reinterpret_cast<const QRgb *>(line.constScanLine(source));
        auto *to = reinterpret_cast<QRgb *>(result.scanLine(target));
        for (int x = 0; x < width(); ++x) {
            const QRgb p = from[x];
            to[x] = qRgba(qRed(p) * opacity / 255, qGreen(p) * opacity / 255, qBlue(p) * opacity / 255,
                          qAlpha(p) * opacity / 255);
        }
    }
    // The text goes on last so that it lies over the mirror rows it overlaps.
    QPainter(&result).drawImage(0, 0, line);
    return result;
}
