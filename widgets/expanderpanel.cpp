/*
 * Draws and runs a section that opens and closes under its caption. A mouse release or a key press
 * ends in setExpanded(), which switches the state at once, sets the target height and starts the
 * timer; tick() then moves the real height and announces the arrival. So isExpanded() tells where
 * the panel is heading, and isChanging() whether it is still on its way. Painting depends on the
 * expanded, hover and down flags, so the code that changes one of them asks for a repaint.
 */
#include "widgets/expanderpanel.h"

#include "widgets/captionpainter.h"
#include "widgets/keyboardfocus.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int tickMs = 10;
// Each tick covers the remaining distance divided by this. At 1 a panel 100 pixels from its target
// gets there in the first tick; at 4 it would move 25, then 19.
constexpr int animationFactor = 1;
constexpr int buttonSize = 16;
constexpr int buttonInset = 2;
constexpr qreal buttonRounding = 4;
constexpr QPoint captionOrigin{4, 3};
constexpr int ruleInset = 2;
// The focus frame stands one pixel clear of the caption's text.
constexpr QMargins focusMargins{2, 1, 2, 1};

// A chevron 7 pixels wide and 4 high with its tip at the top (up) or at the bottom (down).
void paintChevron(QPainter &painter, QPoint topLeft, bool up)
{
    // Row 0 is the tip, where both points fall on column 3; row 3 reaches columns 0 and 6.
    for (int row = 0; row < 4; ++row) {
        const int y = topLeft.y() + (up ? row : 3 - row);
        painter.drawPoint(topLeft.x() + 3 - row, y);
        painter.drawPoint(topLeft.x() + 3 + row, y);
    }
}

} // namespace

ExpanderPanel::ExpanderPanel(const QString &caption, int openHeight, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_openHeight(openHeight), m_target(openHeight)
{
    // Without tracking, moves arrive only while a button is held, and the button would not light
    // up under a resting hand.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(openHeight);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &ExpanderPanel::tick);
}

void ExpanderPanel::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_target = expanded ? m_openHeight : MinimumPanelHeight;
    // A call during a change turns the panel round from the height it has reached; the running
    // timer merely starts its interval again.
    m_timer.start();
    update();
    // The flags in this state name what has changed, not the new values, so both are set in either
    // direction.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent notice(this, changed);
    QAccessible::updateAccessibility(&notice);
}

void ExpanderPanel::setPanelHeight(int height)
{
    setFixedHeight(height);
    // A collapsed or half-way height must not be remembered, or the panel would next open to it.
    if (m_expanded && !isChanging() && isVisible())
        m_openHeight = height;
}

QRect ExpanderPanel::buttonRect() const
{
    // In a panel 200 wide the button takes columns 181 to 196 and rows 2 to 17.
    return QRect(width() - buttonSize - buttonInset - 1, buttonInset, buttonSize, buttonSize);
}

QRect ExpanderPanel::captionRect() const
{
    // Both corners are inclusive: at a width of 200 the strip runs from column 4 to 179, leaving
    // column 180 free before the button.
    return QRect(captionOrigin, QPoint(buttonRect().left() - 2, MinimumPanelHeight - 1));
}

void ExpanderPanel::setColours(const colours::CaptionColours &caption, const colours::ExpanderColours &expander)
{
    m_captionColours = caption;
    m_expanderColours = expander;
    update();
}

void ExpanderPanel::tick()
{
    const int remaining = m_target - height();
    if (remaining == 0) {
        // Stopped before the signal, so a slot finds isChanging() false and can give an expanded
        // panel a new opening height through setPanelHeight().
        m_timer.stop();
        update();
        emit expandPanel();
        return;
    }
    // At least one pixel per tick, so the target is always reached.
    int step = static_cast<int>(std::lround(double(remaining) / animationFactor));
    // Only a factor above 2 can bring the step to 0, as when 1 / 3 rounds down.
    if (step == 0)
        step = remaining > 0 ? 1 : -1;
    setFixedHeight(height() + step);
}

void ExpanderPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The rule and the focus frame are placed from the rectangle the text really took, not from
    // the whole caption strip.
    const QRect line = captionpainter::paintText(
        painter, captionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption, m_captionColours);
    if (m_expanded)
        captionpainter::paintRule(painter, line, ruleInset, width() - 1 - ruleInset, m_captionColours);
    paintButton(painter);
    if (keyboardfocus::frameShown(*this))
        keyboardfocus::paintFrame(painter, line.marginsAdded(focusMargins), QColor(m_captionColours.text.to));
}

void ExpanderPanel::keyPressEvent(QKeyEvent *event)
{
    if (!keyboardfocus::activates(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A key held down toggles once; its repeats are swallowed here.
    if (!event->isAutoRepeat())
        setExpanded(!m_expanded);
}

void ExpanderPanel::paintButton(QPainter &painter) const
{
    const QRect button = buttonRect();
    // The pressed look needs both flags, so dragging off the button shows the normal fill and
    // coming back shows the pressed one again.
    const colours::Gradient fill = m_down && m_hover ? m_expanderColours.down
                                   : m_hover         ? m_expanderColours.hover
                                                     : m_expanderColours.normal;
    QLinearGradient gradient(button.topLeft(), button.bottomLeft());
    gradient.setColorAt(0, QColor(fill.from));
    gradient.setColorAt(1, QColor(fill.to));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel pen on pixel centres; on the edges, antialiasing would
    // smear the border over two rows.
    shape.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), buttonRounding, buttonRounding);
    painter.fillPath(shape, gradient);
    painter.setPen(QPen(QColor(m_expanderColours.border), 1));
    painter.drawPath(shape);
    // Ends the antialiasing too, which the chevrons' single pixels must be drawn without.
    painter.restore();

    painter.setPen(QColor(m_expanderColours.chevron));
    // Two chevrons of 4 rows, one right below the other, fill rows 4 to 11 of the button's 16.
    const QPoint chevrons = button.topLeft() + QPoint(4, 4);
    paintChevron(painter, chevrons, m_expanded);
    paintChevron(painter, chevrons + QPoint(0, 4), m_expanded);
}

void ExpanderPanel::mouseMoveEvent(QMouseEvent *event) { setHover(buttonRect().contains(event->position().toPoint())); }

void ExpanderPanel::mousePressEvent(QMouseEvent *event)
{
    m_down = true;
    setHover(buttonRect().contains(event->position().toPoint()));
    update();
}

void ExpanderPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // On a release buttons() no longer holds the button let go, so the flag stays set while
    // another one is down.
    m_down = event->buttons() != Qt::NoButton;
    update();
    const QPoint at = event->position().toPoint();
    if (buttonRect().contains(at) || captionRect().contains(at))
        setExpanded(!m_expanded);
}

void ExpanderPanel::leaveEvent(QEvent *) { setHover(false); }

void ExpanderPanel::setHover(bool hover)
{
    // Called for each mouse move, so an unchanged state must not cause a repaint.
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}
