#pragma once

#include "widgets/colourset.h"

#include <QTimer>
#include <QWidget>

// A collapsible section: its caption at the top left, an expander button at the top right and
// its rows of children below. A release over the button or the caption toggles it, and so do
// Enter and Space while it has the keyboard focus, which it takes from Tab alone. A change of
// state is carried out on a 10 ms timer, and expandPanel() is emitted at the first tick that
// finds the height at its target, so one tick after the height got there.
class ExpanderPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpanderPanel)

public:
    static constexpr int MinimumPanelHeight = 26;

    // Starts expanded at `openHeight`, which is also the height it first opens to.
    ExpanderPanel(const QString &caption, int openHeight, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isChanging() const { return m_timer.isActive(); }

    // The height the panel stands at; while it is expanded, shown and not changing, this also
    // becomes the height it opens to next time.
    void setPanelHeight(int height);

    QRect buttonRect() const;
    // The strip left of the button that the caption is painted in.
    QRect captionRect() const;
    void setColours(const colours::CaptionColours &caption, const colours::ExpanderColours &expander);

signals:
    void expandPanel();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void tick();
    void setHover(bool hover);
    void paintButton(QPainter &painter) const;

    QString m_caption;
    bool m_expanded = true;
    int m_openHeight;
    int m_target;
    bool m_hover = false;
    bool m_down = false;
    QTimer m_timer;
    colours::CaptionColours m_captionColours{};
    colours::ExpanderColours m_expanderColours{};
};
