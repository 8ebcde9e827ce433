#include "widgets/smoothscrollbox.h"

#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int moveMs = 10;
constexpr int lineMoves = 4;
constexpr int pageMoves = 12;
constexpr int scrollBarWidth = 17;

// The bar keeps the width the list was laid out for, whatever the desktop style's own is.
class ScrollBarWidth final : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        return metric == PM_ScrollBarExtent ? scrollBarWidth : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

SmoothScrollBox::SmoothScrollBox(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The list takes no keyboard focus, so keys never scroll it either.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    auto *list = new QWidget;
    setWidget(list);
    // This has to follow setWidget, which switches the widget's background fill on.
    list->setAutoFillBackground(false);

    QScrollBar *bar = verticalScrollBar();
    auto *barStyle = new ScrollBarWidth;
    // setStyle takes no ownership, so the box becomes the style's parent and deletes it.
    barStyle->setParent(this);
    bar->setStyle(barStyle);
    bar->setTracking(false);
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this, &SmoothScrollBox::startStep);

    m_timer.setInterval(moveMs);
    connect(&m_timer, &QTimer::timeout, this, &SmoothScrollBox::move);
}

// Multiplying first loses less to rounding: a height of 505 gives 454, and a line step of 45.
int SmoothScrollBox::pageStep() const { return viewport()->height() * 9 / 10; }

int SmoothScrollBox::lineStep() const { return pageStep() / 10; }

void SmoothScrollBox::startStep(int action)
{
    int delta = 0;
    int moves = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        delta = lineStep();
        moves = lineMoves;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        delta = -lineStep();
        moves = lineMoves;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        delta = pageStep();
        moves = pageMoves;
        break;
    case QAbstractSlider::SliderPageStepSub:
        delta = -pageStep();
        moves = pageMoves;
        break;
    default:
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // Undo the bar's own jump; the moves below carry the step out instead.
    bar->setSliderPosition(bar->value());
    const int from = m_timer.isActive() ? m_target : bar->value();
    glideTo(from + delta, moves);
}

void SmoothScrollBox::bringIntoView(QWidget *child, QRect part)
{
    // The list takes a child's new height in a posted layout request; the scroll range and the
    // child's place are only known after it.
    QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(child), part] {
        if (!shown)
            return;
        const QRect area = part.isEmpty() ? shown->rect() : part;
        const int top = shown->mapTo(contents(), area.topLeft()).y();
        const int visible = viewport()->height();
        const int from = verticalScrollBar()->value();
        if (area.height() > visible || top < from)
            glideTo(top, pageMoves);
        else if (top + area.height() > from + visible)
            glideTo(top + area.height() - visible, pageMoves);
    });
}

void SmoothScrollBox::glideTo(int target, int moves)
{
    QScrollBar *bar = verticalScrollBar();
    m_target = std::clamp(target, bar->minimum(), bar->maximum());
    m_movesLeft = moves;
    m_moveSize = (m_target - bar->value()) / moves;
    m_timer.start();
}

void SmoothScrollBox::move()
{
    QScrollBar *bar = verticalScrollBar();
    // Equal moves, the remainder of the division added to the last one.
    bar->setValue(m_movesLeft <= 1 ? m_target : bar->value() + m_moveSize);
    if (--m_movesLeft <= 0)
        m_timer.stop();
}

bool SmoothScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        // Returning true keeps the event from the bar, and ignoring it lets it pass on to the
        // parent widgets.
        event->ignore();
        return true;
    }
    // QScrollArea also filters its content widget to follow size changes, so the rest must reach
    // it.
    return QScrollArea::eventFilter(watched, event);
}

void SmoothScrollBox::wheelEvent(QWheelEvent *event) { event->ignore(); }
