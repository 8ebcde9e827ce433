/*
 * Draws a strip of tabs beside a stack of pages and switches pages on a mouse press, a key or a
 * direct call. These routes meet in setActivePageIndex, which changes the stack first, because the
 * steps after it read the new index: telling the page where its tab touches it, repainting and
 * notifying accessibility. The stack's current index is the sole record of the selected page,
 * while the hovered tab is kept apart in m_hoverTab. Tabs are not child widgets but rectangles
 * computed from their index.
 */
#include "widgets/officepager.h"

#include "widgets/keyboardfocus.h"
#include "widgets/officepage.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

#include <algorithm>

namespace {

constexpr int stripWidth = 230;
constexpr int stripBands = 64;
constexpr int pageMargin = 1;
constexpr int pageTop = 2;
constexpr int tabLeft = 4;
constexpr int tabStart = 35;
constexpr int tabHeight = 40;
constexpr int tabSpacing = 20;
constexpr qreal tabRounding = 3;
constexpr int captionMargin = 10;
// The focus frame stands inside the tab's outline.
constexpr QMargins focusInset{4, 4, 4, 4};

// The outline of a tab: rounded on the left, open on the right where it meets the page.
QPainterPath tabOutline(const QRectF &tab)
{
    // With a rounding of 3 each arc is a quarter of a 6 by 6 square. Qt counts angles
    // anticlockwise from three o'clock, so the first arc runs from the top round to the left side
    // and the second from the left side round to the bottom. The path stays unclosed so that
    // stroking it draws no right edge; paintTab closes its own copy for clipping.
    const qreal d = 2 * tabRounding;
    QPainterPath path(tab.topRight());
    path.lineTo(tab.left() + tabRounding, tab.top());
    path.arcTo(QRectF(tab.left(), tab.top(), d, d), 90, 90);
    path.lineTo(tab.left(), tab.bottom() - tabRounding);
    path.arcTo(QRectF(tab.left(), tab.bottom() - d, d, d), 180, 90);
    path.lineTo(tab.bottomRight());
    return path;
}

void fillHalf(QPainter &painter, const QRectF &half, colours::Gradient gradient)
{
    QLinearGradient fill(half.topLeft(), half.bottomLeft());
    fill.setColorAt(0, QColor(gradient.from));
    fill.setColorAt(1, QColor(gradient.to));
    painter.fillRect(half, fill);
}

} // namespace

OfficePager::OfficePager(QWidget *parent) : QWidget(parent), m_stack(new QStackedWidget(this))
{
    // Qt does not clear the background with this attribute, so paintEvent has to cover the whole
    // widget. Mouse tracking delivers moves without a pressed button, which hovering depends on.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    m_stack->installEventFilter(this);
}

void OfficePager::addPage(OfficePage *page)
{
    // setColours reaches only the pages present when it is called, so a later page gets the
    // current colours here.
    page->setColours(m_colours);
    m_stack->addWidget(page);
    // The stack sizes only the page it shows; every page keeps the page area's size.
    page->setGeometry(QRect(QPoint(), pageArea().size()));
    // The first page added becomes current inside the stack without passing through
    // setActivePageIndex, so its joined span has to be set here.
    joinActivePage();
    update();
}

// The cast holds because addPage puts only OfficePage objects into the stack. An index out of
// range gives null, which joinActivePage relies on while there are no pages.
OfficePage *OfficePager::page(int index) const { return static_cast<OfficePage *>(m_stack->widget(index)); }

int OfficePager::pageCount() const { return m_stack->count(); }

int OfficePager::activePageIndex() const { return m_stack->currentIndex(); }

void OfficePager::setActivePageIndex(int index)
{
    // Callers pass unchecked values: a press beside the tabs gives -1, and so does End when there
    // are no pages.
    if (index < 0 || index >= pageCount() || index == activePageIndex())
        return;
    m_stack->setCurrentIndex(index);
    joinActivePage();
    update();
    // The child number has to match the accessible pager's order, in which tab n is child n. While
    // the pager has the focus its active tab counts as the focused child, so the change is
    // reported as a focus move.
    QAccessibleEvent selected(this, hasFocus() ? QAccessible::Focus : QAccessible::Selection);
    selected.setChild(index);
    QAccessible::updateAccessibility(&selected);
}

QRect OfficePager::tabRect(int index) const
{
    // Tab 0 starts at 1 + 35 = 36 and each further tab 60 lower, so tab 2 starts at 156. The right
    // edge falls at x = 230, where the page area begins.
    const int top = pageMargin + tabStart + index * (tabHeight + tabSpacing);
    return QRect(tabLeft, top, stripWidth - tabLeft, tabHeight);
}

QRect OfficePager::pageArea() const
{
    return QRect(stripWidth, pageTop, width() - stripWidth - pageMargin, height() - 2 * pageTop);
}

void OfficePager::setColours(const colours::PagerColours &colours)
{
    m_colours = colours;
    for (int i = 0; i < pageCount(); ++i)
        page(i)->setColours(colours);
    update();
}

void OfficePager::resizeEvent(QResizeEvent *)
{
    // The joined span needs no update here, since neither the tab's top nor the page area's top
    // depends on the widget's size.
    m_stack->setGeometry(pageArea());
    for (int i = 0; i < pageCount(); ++i)
        page(i)->setGeometry(QRect(QPoint(), pageArea().size()));
}

void OfficePager::joinActivePage()
{
    // Converted to the page's own coordinates: tab 1 starts at 96 and the page area at 2, so the
    // span begins at 94.
    if (OfficePage *active = page(activePageIndex()))
        active->setJoinedSpan(tabRect(activePageIndex()).top() - pageArea().top(), tabHeight);
}

void OfficePager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Each band ends where the next begins and the last ends at width(), so rounding leaves no
    // gaps. At a width of 1000 the first two cover 0 to 15 and 15 to 31.
    for (int i = 0; i < stripBands; ++i) {
        const int left = i * width() / stripBands;
        const int right = (i + 1) * width() / stripBands;
        painter.fillRect(left, 0, right - left, height(), colours::band(m_colours.tabStrip, i, stripBands));
    }
    for (int i = 0; i < pageCount(); ++i)
        paintTab(painter, i);
    if (keyboardfocus::frameShown(*this) && activePageIndex() >= 0)
        keyboardfocus::paintFrame(painter, tabRect(activePageIndex()).marginsRemoved(focusInset),
                                  QColor(m_colours.tabCaption));
}

void OfficePager::keyPressEvent(QKeyEvent *event)
{
    // Steps stop at either end instead of wrapping: Up on page 0 asks for page 0 again, which
    // changes nothing.
    const int last = pageCount() - 1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        setActivePageIndex(std::max(activePageIndex() - 1, 0));
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        setActivePageIndex(std::min(activePageIndex() + 1, last));
        break;
    case Qt::Key_Home:
        setActivePageIndex(0);
        break;
    case Qt::Key_End:
        setActivePageIndex(last);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void OfficePager::paintTab(QPainter &painter, int index) const
{
    const QRect tab = tabRect(index);
    const bool selected = index == activePageIndex();
    const bool hover = index == m_hoverTab;
    if (selected || hover) {
        const QRectF area(tab);
        const QRectF upper(area.left(), area.top(), area.width(), area.height() / 2);
        const QRectF lower(area.left(), upper.bottom(), area.width(), area.height() / 2);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape = tabOutline(area);
        shape.closeSubpath();
        painter.setClipPath(shape);
        fillHalf(painter, upper, selected ? m_colours.selectedTabUpper : m_colours.hoverTabUpper);
        fillHalf(painter, lower, selected ? m_colours.selectedTabLower : m_colours.hoverTabLower);
        // The border is drawn unclipped, as its path reaches half a pixel beyond the tab on the
        // right. The half-pixel shifts put the one-pixel pen on pixel centres, so straight edges
        // stay sharp under antialiasing.
        painter.setClipping(false);
        const QColor border = !selected ? palette().color(QPalette::Highlight)
                              : hover   ? QColor(m_colours.selectedTabHoverBorder)
                                        : QColor(m_colours.selectedTabBorder);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tabOutline(area.adjusted(0.5, 0.5, 0.5, -0.5)));
        painter.restore();
    }
    painter.setFont(font());
    painter.setPen(QColor(m_colours.tabCaption));
    painter.drawText(tab.adjusted(captionMargin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     page(index)->caption());
}

int OfficePager::tabAt(QPoint position) const
{
    // The gaps between tabs belong to none: tab 0 covers rows 36 to 75, and 76 to 95 give -1.
    for (int i = 0; i < pageCount(); ++i)
        if (tabRect(i).contains(position))
            return i;
    return -1;
}

void OfficePager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        setActivePageIndex(tabAt(event->position().toPoint()));
}

void OfficePager::mouseMoveEvent(QMouseEvent *event) { setHoverTab(tabAt(event->position().toPoint())); }

void OfficePager::leaveEvent(QEvent *) { setHoverTab(-1); }

bool OfficePager::eventFilter(QObject *watched, QEvent *event)
{
    // Moving from a tab straight onto the page leaves the strip without a leave event of its own.
    if (watched == m_stack && event->type() == QEvent::Enter)
        setHoverTab(-1);
    return QWidget::eventFilter(watched, event);
}

void OfficePager::setHoverTab(int index)
{
    // Mouse moves arrive far more often than the hovered tab changes, so only a real change
    // repaints the pager.
    if (index == m_hoverTab)
        return;
    m_hoverTab = index;
    update();
}
