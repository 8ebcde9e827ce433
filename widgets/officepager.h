#pragma once

#include "widgets/colourset.h"

#include <QWidget>

class OfficePage;
class QStackedWidget;

// Pages with their tabs in a strip down the left side. The strip is painted in a horizontal
// gradient; the selected tab and the tab under the mouse are filled, the others show only their
// caption. Pressing the left or right button on a tab selects its page at once. With the keyboard
// focus, which it takes from Tab alone, the arrow keys select the page above or below, Home and
// End the first and the last.
class OfficePager final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficePager)

public:
    explicit OfficePager(QWidget *parent = nullptr);

    void addPage(OfficePage *page);
    OfficePage *page(int index) const;
    int pageCount() const;

    int activePageIndex() const;
    // An index out of range, or the page already shown, changes nothing.
    void setActivePageIndex(int index);

    // Where tab `index` is: painting, pressing and hovering all go by it.
    QRect tabRect(int index) const;
    QRect pageArea() const;

    void setColours(const colours::PagerColours &colours);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int tabAt(QPoint position) const;
    void setHoverTab(int index);
    void joinActivePage();
    void paintTab(QPainter &painter, int index) const;

    QStackedWidget *m_stack;
    int m_hoverTab = -1;
    colours::PagerColours m_colours{};
};
