/*
 * Paints a line of text and its fading mirror image from a cached picture. A null m_cache means
 * the picture is out of date: changes of colour, font or size only clear it, and the next
 * paintEvent has compose build it again.
 */
#include "widgets/reflectionlabel.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int reflectionAxis = -7;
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
    if (event->type() == QEvent::FontChange)
        m_cache = QImage();
    QWidget::changeEvent(event);
}

void ReflectionLabel::resizeEvent(QResizeEvent *) { m_cache = QImage(); }

void ReflectionLabel::paintEvent(QPaintEvent *)
{
    // The ratio is compared as well, because moving the window to a screen with another scale need
    // not change the label's size.
    if (m_cache.isNull() || m_cache.devicePixelRatio() != devicePixelRatioF())
        m_cache = compose();
    QPainter(this).drawImage(0, 0, m_cache);
}

// Composed in the screen's own pixels, so that a scaled desktop shows the title crisp.
QImage ReflectionLabel::compose() const
{
    const qreal ratio = devicePixelRatioF();
    const int lineHeight = fontMetrics().height();
    QImage line((QSizeF(width(), lineHeight) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    line.setDevicePixelRatio(ratio);
    line.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the line's pixels are read below.
        QPainter painter(&line);
        painter.setFont(font());
        painter.setPen(m_colour);
        painter.drawText(QRect(0, 0, width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         m_text);
    }

    QImage result((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    // With a line height of 30 at ratio 1, the reflection fills rows 23 to 37 and reads the line
    // upwards from row 29 to row 15.
    const int rows = qRound(reflectionRows * ratio);
    const int mirrorTop = qRound((lineHeight + reflectionAxis) * ratio);
    for (int row = 0; row < rows; ++row) {
        const int target = mirrorTop + row;
        const int source = line.height() - 1 - row;
        // The target only grows and the source only shrinks, so once one is out of range the
        // remaining rows are too.
        if (target >= result.height() || source < 0)
            break;
        // Premultiplied pixels fade by scaling every channel alike.
        const int opacity = reflectionOpacity * (rows - 1 - row) / (rows - 1);
        // Both images are width() times the ratio wide, so one x is valid in both. Of 15 rows, row
        // 0 has opacity 128, row 7 has 64 and row 14 has 0.
        const auto *from = reinterpret_cast<const QRgb *>(line.constScanLine(source));
        auto *to = reinterpret_cast<QRgb *>(result.scanLine(target));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = from[x];
            to[x] = qRgba(qRed(p) * opacity / 255, qGreen(p) * opacity / 255, qBlue(p) * opacity / 255,
                          qAlpha(p) * opacity / 255);
        }
    }
    // The text goes on last because the reflection starts inside the line's lowest rows and must
    // lie behind it.
    QPainter(&result).drawImage(0, 0, line);
    return result;
}
