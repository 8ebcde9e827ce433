#pragma once

#include <QObject>

#include <vector>

class OfficePager;
class QKeyEvent;
class QWidget;

// Moves the keyboard focus over the window's links, tabs and section headers in reading order.
// Tab and Shift+Tab go over everything that shows, round the window; the arrow keys, Home and
// End stay in the focused item's group; Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp turn
// the page and put the focus on its tab. An item reached in a scroll box is scrolled into view.
// Before the keyboard has moved the focus, the first key starts from the window's first item.
class KeyboardNavigator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardNavigator)

public:
    KeyboardNavigator(QWidget *window, OfficePager *pager);

    // The next item in reading order. The arrows move between the items of one group; the items
    // of page n make group n, so that the arrows begin on the page shown.
    void add(QWidget *item, int group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        QWidget *widget;
        int group;
    };

    bool handle(const QKeyEvent &key, QObject *watched);
    bool reachable(const Item &item) const;
    int focused() const;
    void moveAround(int direction);
    void moveInGroup(int direction);
    void moveToEnd(int direction);
    void turnPage(int direction);
    void focus(QWidget *widget);

    QWidget *m_window;
    OfficePager *m_pager;
    std::vector<Item> m_items;
};
