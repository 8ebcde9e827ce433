#include "widgets/linklabel.h"

#include "widgets/keyboardfocus.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QToolTip>

namespace {

constexpr int hintDelayMs = 500;
constexpr int hintShownMs = 2500;

// The application asks the widget's own style how long the mouse must rest before a hint.
class HintTiming final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        return hint == SH_ToolTip_WakeUpDelay ? hintDelayMs : QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The hint's CR LF pairs become line breaks; a line wider than `width` breaks at the last blank
// that keeps it inside.
QString hintLines(const QString &hint, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    for (const QString &line : hint.split(QLatin1String("\r\n"))) {
        QString current;
        for (const QString &word : line.split(QLatin1Char(' '))) {
            const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << current;
                current = word;
            } else {
                current = longer;
            }
        }
        lines << current;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::setHint(const QString &hint)
{
    if (m_hint.isEmpty() && !hint.isEmpty()) {
        auto *timing = new HintTiming;
        timing->setParent(this);
        setStyle(timing);
    }
    m_hint = hint;
}

bool LinkLabel::event(QEvent *event)
{
    if (event->type() == QEvent::Enter)
        emit entered();
    else if (event->type() == QEvent::Leave)
        emit left();
    if (event->type() == QEvent::ToolTip && !m_hint.isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The tooltip's frame and margins take a few pixels of the screen's width.
        const int width = screen()->availableGeometry().width() - 16;
        QToolTip::showText(help->globalPos(), hintLines(m_hint, QFontMetrics(QToolTip::font()), width), this, rect(),
                           hintShownMs);
        return true;
    }
    return QLabel::event(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (!keyboardfocus::activates(*event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        emit clicked();
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A font of fixed bitmaps has its glyphs for one size only: on a scaled painter they would
    // stand at scaled places in their unscaled size. The text then takes the font's stand-in,
    // glyph by glyph at the places the bitmaps give, so the line keeps its length.
    if (painter.deviceTransform().isScaling() && !QFontDatabase::isSmoothlyScalable(font().family()))
        paintScaledText(painter);
    else {
        painter.end();
        QLabel::paintEvent(event);
        painter.begin(this);
    }
    if (keyboardfocus::frameShown(*this))
        keyboardfocus::paintFrame(painter, rect().adjusted(0, 0, -1, -1), palette().color(foregroundRole()));
}

void LinkLabel::paintScaledText(QPainter &painter) const
{
    const QFontMetricsF places(font());
    QFont standIn = font();
    standIn.setFamily(QFont::substitute(font().family()));
    painter.setFont(standIn);
    painter.setPen(palette().color(foregroundRole()));
    const QRectF area = contentsRect();
    const qreal baseline = area.top() + (area.height() - places.height()) / 2 + places.ascent();
    const QString caption = text();
    for (qsizetype i = 0; i < caption.size(); ++i)
        painter.drawText(QPointF(area.left() + places.horizontalAdvance(caption.left(i)), baseline), caption.mid(i, 1));
}
