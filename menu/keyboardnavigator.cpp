/*
 * Steers the keyboard focus from event filters on the window and on each added item. A key press
 * goes to handle(), which picks a move; the move looks for a target in the item list and focus()
 * applies it. Positions are indexes into that list, so the order of the add() calls is the reading
 * order. No current position is stored: focused() works it out again for each key.
 */
#include "menu/keyboardnavigator.h"

#include "widgets/expanderpanel.h"
#include "widgets/officepager.h"
#include "widgets/smoothscrollbox.h"

#include <QKeyEvent>

namespace {

template <typename T> T *ancestor(const QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto *found = qobject_cast<T *>(up))
            return found;
    return nullptr;
}

} // namespace

KeyboardNavigator::KeyboardNavigator(QWidget *window, OfficePager *pager)
    : QObject(window), m_window(window), m_pager(pager)
{
    m_window->installEventFilter(this);
}

void KeyboardNavigator::add(QWidget *item, int group)
{
    m_items.push_back({item, group});
    item->installEventFilter(this);
}

bool KeyboardNavigator::eventFilter(QObject *watched, QEvent *event)
{
    return event->type() == QEvent::KeyPress && handle(*static_cast<QKeyEvent *>(event), watched);
}

// True swallows the key, false lets the watched widget have it. Combinations with Alt or Meta are
// left alone.
bool KeyboardNavigator::handle(const QKeyEvent &key, QObject *watched)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const int direction = key.key() == Qt::Key_Backtab || modifiers & Qt::ShiftModifier ? -1 : 1;
        control ? turnPage(direction) : moveAround(direction);
        return true;
    }
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (!control)
            return false;
        turnPage(key.key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    default:
        break;
    }
    // The tabs take the arrows, Home and End themselves once the keyboard is on them.
    if (control || modifiers & Qt::ShiftModifier || (watched == m_pager && focused() >= 0))
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        moveInGroup(-1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveInGroup(1);
        return true;
    case Qt::Key_Home:
        moveToEnd(-1);
        return true;
    case Qt::Key_End:
        moveToEnd(1);
        return true;
    default:
        return false;
    }
}

bool KeyboardNavigator::reachable(const Item &item) const
{
    // A collapsed section's rows lie below its caption strip, out of sight.
    const auto *section = qobject_cast<const ExpanderPanel *>(item.widget->parentWidget());
    // Items on a page that is not showing fail isVisible() and drop out here. A section's own
    // header is not its own parent, so it stays reachable while collapsed.
    return item.widget->isVisible() && (!section || section->isExpanded());
}

int KeyboardNavigator::focused() const
{
    // Without this mark on the window no item counts as focused, even if one holds the focus;
    // focus() sets it.
    if (!m_window->testAttribute(Qt::WA_KeyboardFocusChange))
        return -1;
    const QWidget *focus = m_window->focusWidget();
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].widget == focus)
            return int(i);
    return -1;
}

void KeyboardNavigator::moveAround(int direction)
{
    const int count = int(m_items.size());
    const int from = focused();
    // Without a start the search begins just outside the list. With 5 items, forward starts at -1
    // and tries 0 first; backward starts at 5 and tries (5 - 1 + 5) % 5 = 4.
    int at = from >= 0 ? from : direction > 0 ? -1 : count;
    for (int tried = 0; tried < count; ++tried) {
        at = (at + direction + count) % count;
        if (reachable(m_items[at])) {
            focus(m_items[at].widget);
            return;
        }
    }
}

void KeyboardNavigator::moveInGroup(int direction)
{
    const int from = focused();
    if (from < 0) {
        moveToEnd(-1);
        return;
    }
    const int group = m_items[from].group;
    // Stops at the ends of the list instead of wrapping, and leaves the focus alone when the group
    // has no further reachable item.
    for (int at = from + direction; at >= 0 && at < int(m_items.size()); at += direction)
        if (m_items[at].group == group && reachable(m_items[at])) {
            focus(m_items[at].widget);
            return;
        }
}

void KeyboardNavigator::moveToEnd(int direction)
{
    const int from = focused();
    const int group = from >= 0 ? m_items[from].group : m_pager->activePageIndex();
    QWidget *end = nullptr;
    for (const Item &item : m_items) {
        if (item.group != group || !reachable(item))
            continue;
        // Going to the start stops at the first match; going to the end keeps overwriting, so the
        // last match remains.
        end = item.widget;
        if (direction < 0)
            break;
    }
    if (end)
        focus(end);
}

void KeyboardNavigator::turnPage(int direction)
{
    const int count = m_pager->pageCount();
    // Adding the count keeps the sum from going negative: with 6 pages, back from 0 gives (0 - 1 +
    // 6) % 6 = 5.
    m_pager->setActivePageIndex((m_pager->activePageIndex() + direction + count) % count);
    focus(m_pager);
}

void KeyboardNavigator::focus(QWidget *widget)
{
    m_window->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->setFocus(Qt::TabFocusReason);
    // Setting the focus again on the focused item repaints nothing by itself.
    widget->update();
    SmoothScrollBox *box = ancestor<SmoothScrollBox>(widget);
    if (!box)
        return;
    // Of a section only its caption strip needs to show.
    if (qobject_cast<ExpanderPanel *>(widget))
        box->bringIntoView(widget, QRect(0, 0, widget->width(), ExpanderPanel::MinimumPanelHeight));
    else
        box->bringIntoView(widget);
}
