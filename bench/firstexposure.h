#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

class QWindow;

// What the start-up benchmarks measure by: the monotonic clock, which a parent and its child share,
// and a window's first exposure.
namespace bench {

qint64 monotonicNs();

// Calls `shown` once, at the window's first exposure.
class ExposeWatch final : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_shown;
};

} // namespace bench
