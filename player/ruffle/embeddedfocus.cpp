#include "player/ruffle/embeddedfocus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace player {

EmbeddedFocus::EmbeddedFocus(QWidget *container, quintptr embeddedWindow)
    : QObject(container), m_container(container), m_embedded(embeddedWindow)
{
    container->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

EmbeddedFocus::~EmbeddedFocus() { QCoreApplication::instance()->removeNativeEventFilter(this); }

void EmbeddedFocus::giveFocus()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !m_container)
        return;
    xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(m_embedded), XCB_CURRENT_TIME);
    xcb_flush(x11->connection());
}

bool EmbeddedFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_container && event->type() == QEvent::FocusIn && m_container->isActiveWindow())
        giveFocus();
    return false;
}

bool EmbeddedFocus::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_container)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    // Focus-in and focus-out events have the same layout.
    const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
    if (focus->event != xcb_window_t(m_container->window()->winId()) || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
        return false;
    // Into a window inside ours: ours stays the active window.
    if (type == XCB_FOCUS_OUT)
        return focus->detail == XCB_NOTIFY_DETAIL_INFERIOR;
    // Back to our window, by the window manager or a click: on to the embedded window while the
    // container holds the focus.
    if (m_container->window()->focusWidget() == m_container)
        QMetaObject::invokeMethod(this, &EmbeddedFocus::giveFocus, Qt::QueuedConnection);
    return false;
}

} // namespace player
