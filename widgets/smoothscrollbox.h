#pragma once

#include <QScrollArea>
#include <QTimer>

class QScrollBar;

// A borderless, transparent scroll box for a list that is as wide as the box. Its vertical bar
// shows only when the contents are taller than the box. A line step is a tenth of a page step,
// a page step nine tenths of the visible height; a step is carried out in moves 10 ms apart
// (4 for a line, 12 for a page). A dragged thumb moves the contents only when released, and the
// mouse wheel and the keyboard scroll nothing.
class SmoothScrollBox final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmoothScrollBox)

public:
    explicit SmoothScrollBox(QWidget *parent = nullptr);

    // The transparent widget that holds the list; it follows the box's width.
    QWidget *contents() const { return widget(); }

    int pageStep() const;
    int lineStep() const;

    // Scrolls, in a page step's moves, until the whole of `part` of `child` (a widget of the
    // list) shows, or its top is at the top when it is taller than the box; an empty part stands
    // for the whole child. Done once the list's layout has taken a change of size that is still
    // pending.
    void bringIntoView(QWidget *child, QRect part = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void startStep(int action);
    void glideTo(int target, int moves);
    void move();

    QTimer m_timer;
    int m_target = 0;
    int m_movesLeft = 0;
    int m_moveSize = 0;
};
