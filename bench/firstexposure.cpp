/*
 * An event filter on the window spends its one callback at the first real exposure.
 */
#include "bench/firstexposure.h"

#include <QEvent>
#include <QWindow>

#include <ctime>

namespace bench {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

ExposeWatch::ExposeWatch(QWindow *window, std::function<void()> shown) : m_shown(std::move(shown))
{
    window->installEventFilter(this);
}

bool ExposeWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Expose events also arrive when a window stops being exposed.
    if (event->type() == QEvent::Expose && m_shown && static_cast<QWindow *>(watched)->isExposed()) {
        auto shown = std::move(m_shown);
        // A moved-from std::function is unspecified; null marks it spent before the call.
        m_shown = nullptr;
        shown();
    }
    return false;
}

} // namespace bench
